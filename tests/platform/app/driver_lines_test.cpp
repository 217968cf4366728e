// Request lines an attacker or a typo could send: each gets one error answer and the run goes on.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "platform/app/automation_driver.h"
#include "platform/core/command_table.h"
#include "platform/prefs/preference_store.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

// Each test starts with the core commands registered and a scene in place, then sends single lines
// to a driver that writes into a string.
class DriverLinesTest : public EngineTest {
  protected:
    void SetUp() override {
        RegisterCoreCommands();
        TestScene();
    }
    // Runs one line through a driver of its own and parses all it wrote as a single JSON document.
    // With parse exceptions turned off, no output, broken output or two answers in a row give a
    // discarded value, which fails the is_object check instead of throwing out of the test.
    nlohmann::json Answer(const std::string& line) {
        std::ostringstream out;
        AutomationDriver driver(*engine, out);
        driver.ExecuteLine(line);
        auto answer = nlohmann::json::parse(out.str(), nullptr, false);
        EXPECT_TRUE(answer.is_object()) << line.substr(0, 60) << " -> " << out.str().substr(0, 200);
        return answer;
    }
};

TEST_F(DriverLinesTest, UnfitNumbersAndDeepLinesAreRefusedWithoutChangingAnything) {
    engine->Prefs().SetInt("LEVEL_ID", 7);
    engine->Prefs().SetFloat("volume", 0.5f);
    // The brackets balance, so the line built from this is well-formed JSON and its depth is the
    // only thing wrong with it.
    const std::string deepId = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        std::string line;
        const char* error;  // part of the error
    };
    // Values just past an edge stand beside absurd ones: 2147483648 is one more than the largest
    // int, and 216001 is one more frame than an advance may ask for. 1e300 still parses as a
    // double and is refused by the command, while 1e400 fits no double, so that line fails as JSON
    // even though its "int" is fine.
    const Case cases[] = {
        {R"({"cmd": "set_pref", "key": "LEVEL_ID", "int": 1e20})", "bad \"int\""},
        {R"({"cmd": "set_pref", "key": "LEVEL_ID", "int": 2147483648})", "bad \"int\""},
        {R"({"cmd": "set_pref", "key": "LEVEL_ID", "int": 3.7})", "bad \"int\""},
        {R"({"cmd": "set_pref", "key": "volume", "float": 1e300})", "bad \"float\""},
        {R"({"cmd": "set_pref", "key": "LEVEL_ID", "int": 1, "pad": 1e400})", "not JSON"},
        {R"({"cmd": "advance", "frames": 1e300})", "bad \"frames\""},
        {R"({"cmd": "advance", "seconds": 1e300})", "at most 216000 frames"},
        {R"({"cmd": "advance", "frames": 216001})", "at most 216000 frames"},
        {R"({"cmd": "advance", "seconds": -1})", "back in time"},
        {R"({"cmd": "load_scene", "index": 1e10})", "bad \"index\""},
        {R"({"cmd": "scene", "id": )" + deepId + "}", "nests deeper than 64"},
    };
    for (const Case& c : cases) {
        const nlohmann::json a = Answer(c.line);
        EXPECT_EQ(a.value("ok", true), false) << c.line.substr(0, 80);
        EXPECT_NE(a.value("error", std::string()).find(c.error), std::string::npos)
            << c.line.substr(0, 80) << " -> " << a.value("error", std::string());
    }
    // The values set at the top and a frame count of 0 show that a refused line stores nothing and
    // steps nothing, not even part of an advance.
    EXPECT_EQ(engine->Prefs().GetInt("LEVEL_ID"), 7);
    EXPECT_EQ(engine->Prefs().GetFloat("volume"), 0.5f);
    EXPECT_EQ(engine->GetClocks().frameCount, 0u);
}

TEST_F(DriverLinesTest, AnyExceptionInACommandBecomesAnErrorAnswer) {
    // The three throws differ in kind: out_of_range and bad_alloc derive from std::exception, but
    // 42 is a plain int that a handler for std::exception does not catch.
    CommandTable::Global().Add("test_throws", "", [](Engine&, const nlohmann::json& r) -> nlohmann::json {
        if (r.contains("bad_alloc")) throw std::bad_alloc();
        if (r.contains("int")) throw 42;
        throw std::out_of_range("index 9 of 3");
    });
    for (const char* line :
         {R"({"cmd": "test_throws", "id": 5})", R"({"cmd": "test_throws", "bad_alloc": 1})",
          R"({"cmd": "test_throws", "int": 1})"}) {
        const nlohmann::json a = Answer(line);
        EXPECT_EQ(a.value("ok", true), false) << line;
        EXPECT_TRUE(a.contains("error")) << line;
    }
    // The id comes back although the command threw, so a caller can still match the error to its
    // request.
    EXPECT_EQ(Answer(R"({"cmd": "test_throws", "id": 5})")["id"], 5);
}

// JSON has no infinity: written as a number it would come out null, which reads as an absent key.
TEST_F(DriverLinesTest, AFloatPreferenceThatIsNotFiniteIsAnsweredByName) {
    const struct {
        float stored;
        // Held as JSON because the expected answer is a string for the three non-finite values and
        // a number for 0.5. Comparing names also makes the NaN case testable, since NaN never
        // equals itself.
        nlohmann::json answer;
    } cases[] = {{std::numeric_limits<float>::infinity(), "Infinity"},
                 {-std::numeric_limits<float>::infinity(), "-Infinity"},
                 {std::numeric_limits<float>::quiet_NaN(), "NaN"},
                 {0.5f, 0.5}};
    for (const auto& c : cases) {
        engine->Prefs().SetFloat("old", c.stored);
        EXPECT_EQ(Answer(R"({"cmd": "get_pref", "key": "old", "type": "float"})")["value"], c.answer);
    }
}

}  // namespace
}  // namespace mw::test
