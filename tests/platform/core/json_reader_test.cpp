// Reading JSON from outside: nesting and numbers that would crash or corrupt whoever holds the value.
#include "platform/core/json_reader.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/core/json_number.h"
#include "platform/core/scene_loader.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

// Puts depth arrays around inner, so Nested(2) gives [[0]].
std::string Nested(int depth, const std::string& inner = "0") {
    return std::string(static_cast<std::size_t>(depth), '[') + inner +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST(JsonReaderTest, RefusesDeepNestingAndOverflowingNumbersWithAReason) {
    struct Case {
        std::string text;
        bool accepted;
        const char* why;  // part of the reason when refused
    };
    // The limit itself is accepted and one level more is refused. The deep cases are otherwise
    // valid JSON, so they fail on depth alone, whereas the text cut off inside an object and the
    // empty one are the parser's own errors.
    const Case cases[] = {
        {Nested(kMaxJsonDepth), true, ""},
        {Nested(kMaxJsonDepth + 1), false, "nests deeper than 64"},
        // Deep enough to overflow the stack of a recursive copy or destructor.
        {Nested(200000), false, "nests deeper than 64"},
        {R"({"id": )" + Nested(100000) + "}", false, "nests deeper than 64"},
        {R"({"cmd": "advance", "frames": 1e400})", false, "number overflow"},
        {R"({"objects": [ {"name": )", false, "parse error"},
        {"", false, "parse error"},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto doc = ParseJson(c.text, &why);
        EXPECT_EQ(doc.has_value(), c.accepted) << c.text.substr(0, 40);
        if (!c.accepted) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
}

TEST(JsonReaderTest, CheckedNumbersRefuseWhatDoesNotFit) {
    using nlohmann::json;
    // Dereferences the result unchecked, so each text passed in must be one that ParseJson
    // accepts. The refusals below then come from CheckedNumber alone.
    const auto parse = [](const char* t) { return *ParseJson(t); };
    EXPECT_EQ(CheckedNumber<int>(parse("2147483647")), 2147483647);
    EXPECT_EQ(CheckedNumber<int>(parse("-2147483648")), std::numeric_limits<int>::min());
    // A double with a whole value converts, while 3.7 below is refused instead of being cut to 3.
    EXPECT_EQ(CheckedNumber<int>(parse("4.0")), 4);
    EXPECT_EQ(CheckedNumber<unsigned char>(parse("255")), 255);
    // 4294967297 is 2^32 + 1 and would wrap to a plausible 1 in 32 bits. true and "3" could be
    // turned into numbers but are not JSON numbers, so they are refused too.
    for (const char* bad :
         {"2147483648", "4294967297", "-2147483649", "1e18", "1.5e105", "3.7", "true", "\"3\""})
        EXPECT_FALSE(CheckedNumber<int>(parse(bad))) << bad;
    EXPECT_FALSE(CheckedNumber<unsigned>(parse("-1")));
    // Just above the largest signed 64-bit value, about 9.22e18.
    EXPECT_FALSE(CheckedNumber<long>(parse("9.3e18")));
    EXPECT_FALSE(CheckedNumber<float>(parse("1e300")));
    EXPECT_FLOAT_EQ(*CheckedNumber<float>(parse("3.7")), 3.7f);
    // JSON text cannot express NaN, so the value is passed in directly.
    EXPECT_FALSE(CheckedNumber<int>(std::numeric_limits<double>::quiet_NaN()));
}

class DeepSceneTest : public EngineTest {};

TEST_F(DeepSceneTest, ASceneNestedTooDeepIsOneErrorLineAndAnEmptyScene) {
    std::string text = "{\"objects\": [";
    // Each round opens an object and its children array, two levels at a time, which makes 200000
    // levels inside the outer object and list. The second loop closes as many, so the text is
    // well-formed and is refused for its depth only.
    for (int i = 0; i < 100000; ++i) text += "{\"name\": \"N\", \"children\": [";
    text += "{\"name\": \"Leaf\"}";
    for (int i = 0; i < 100000; ++i) text += "]}";
    assets.Write("scenes/deep.scene.json", text + "]}");
    assets.WriteJson("build.json", {{"scenes", {"scenes/deep"}}});
    ASSERT_TRUE(engine->LoadBuildOrder());
    LogCapture log;
    engine->LoadScene(0);
    Step(1);
    EXPECT_EQ(log.Count(LogLevel::Error, "scenes/deep.scene.json does not parse: nests deeper than 64"), 1u);
    // The failed load still leaves an active scene, only without objects, so callers that ask for
    // it do not get null.
    ASSERT_NE(engine->ActiveScene(), nullptr);
    EXPECT_EQ(engine->ActiveScene()->ObjectCount(), 0u);
}

}  // namespace
}  // namespace mw::test
