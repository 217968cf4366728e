/*
 * Checks how RemoteConfig layers its sources and converts stored text: defaults from a file, then
 * a local file, then overrides given as key and value or as one "key=value" argument. A getter
 * takes the value of the latest layer, converts it, and returns the caller's default if the key is
 * missing or the text does not convert. The shipped asset is tested too, so changing a default
 * there means changing the table here.
 */
#include "platform/services/remote_config.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

TEST(RemoteConfig, ShippedFileHoldsEveryRemoteKeyWithItsDefault) {
    RemoteConfig c;
    c.LoadDefaults(std::filesystem::path(MW_ASSET_ROOT) / "config" / "remote.json");
    struct Case {
        const char* key;
        const char* text;
    };
    for (auto [key, text] :
         {Case{"ABcooldown", "15"}, Case{"ABlevel", "1"}, Case{"NoAds", "0"}, Case{"Worlds", "0"},
          Case{"TasteSkins", "0"}, Case{"GoldLevelsSetup", "0"}, Case{"GameProgression", "0"},
          Case{"FortuneWheel", "0"}, Case{"LevelPipeline", "99"}, Case{"RetryRV", "99"},
          Case{"banned_lvl1", "None"}, Case{"banned_lvl2", "None"}}) {
        EXPECT_EQ(c.Find(key).value_or("<missing>"), text) << key;
    }
    // The table has 12 rows, so a key added to the shipped file without a row here fails the test.
    EXPECT_EQ(c.Keys().size(), 12u);
}

TEST(RemoteConfig, LaterLayersWinAndConversionsFallBackToTheDefault) {
    TempDir dir;
    dir.WriteJson("base.json", {{"ABlevel", 1}, {"ABcooldown", 15}, {"banned_lvl1", "None"}, {"NoAds", 0}});
    // Layers are merged by key. ABlevel goes from 1 to 4 and ABcooldown from 15 to 22.5, while
    // NoAds stays 0 until the argument below makes it 1. The number 4 is written as text here and
    // still reads as an integer.
    dir.WriteJson("local.json", {{"ABlevel", "4"}, {"ABcooldown", 22.5}});
    RemoteConfig c;
    c.LoadDefaults(dir.Path() / "base.json");
    c.LoadLocal(dir.Path() / "local.json");
    EXPECT_TRUE(c.SetOverrideArgument("NoAds=1"));
    EXPECT_TRUE(c.SetOverrideArgument("banned_lvl1=level_3.scene,level_9.scene"));

    EXPECT_EQ(c.GetInt("ABlevel", 99), 4);
    EXPECT_FLOAT_EQ(c.GetFloat("ABcooldown", 99), 22.5f);
    EXPECT_EQ(c.GetInt("NoAds", 99), 1);
    EXPECT_EQ(c.GetString("banned_lvl1", ""), "level_3.scene,level_9.scene");
    EXPECT_EQ(c.GetInt("Unknown", 7), 7);

    // Capturing starts after the good reads, so the counts cover the conversions below.
    LogCapture log;
    EXPECT_EQ(c.GetInt("ABcooldown", 3), 3) << "22.5 is not a whole number";
    EXPECT_EQ(c.GetInt("ABcooldown", 3), 3);
    EXPECT_FLOAT_EQ(c.GetFloat("ABlevel", 0), 4.0f);
    // Setting an override does not check its type; "two" is accepted, and the problem appears when
    // it is read as an integer.
    EXPECT_TRUE(c.SetOverride("Worlds", "two"));
    EXPECT_EQ(c.GetInt("Worlds", 0), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"ABcooldown\""), 1u) << "warned once per key";
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"Worlds\""), 1u);
}

TEST(RemoteConfig, BrokenInputIsLoggedAndLeavesSafeDefaults) {
    TempDir dir;
    dir.Write("broken.json", "{ \"ABlevel\": ");
    // Valid JSON, but not an object with keys, so it is refused as a whole. In mixed.json the bad
    // values are dropped one by one: the nested object and the bool go, and ABlevel stays.
    dir.WriteJson("array.json", nlohmann::json::array({1, 2}));
    dir.WriteJson("mixed.json", {{"ABlevel", 5}, {"NoAds", {{"nested", 1}}}, {"Worlds", true}});
    LogCapture log;
    RemoteConfig c;
    // The same object is used for all the loads, which shows that a failed one leaves it empty and
    // ready for the next.
    c.LoadDefaults(dir.Path() / "broken.json");
    EXPECT_TRUE(c.Keys().empty());
    c.LoadDefaults(dir.Path() / "array.json");
    EXPECT_TRUE(c.Keys().empty());
    c.LoadDefaults(dir.Path() / "mixed.json");
    EXPECT_EQ(c.Keys(), std::vector<std::string>{"ABlevel"});
    c.LoadLocal(dir.Path() / "absent.json");
    EXPECT_EQ(log.Count(LogLevel::Error, "broken.json"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "array.json"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"NoAds\""), 1u);
    EXPECT_FALSE(log.Contains("absent.json")) << "no local file is the normal case";

    // Refused in turn: an argument without '=', an empty key, and a key with a control character.
    // The key list afterwards shows that none of them left an entry.
    EXPECT_FALSE(c.SetOverrideArgument("NoAds"));
    EXPECT_FALSE(c.SetOverride("", "1"));
    EXPECT_FALSE(c.SetOverride("bad\nkey", "1"));
    EXPECT_EQ(c.Keys(), std::vector<std::string>{"ABlevel"});
}

}  // namespace
}  // namespace mw::test
