// Worlds through the real executable: the demo player wins the block's last level (level 9) and the
// next level opens world 2 (the first world of the list, index 0) with its banner, and the board
// wears that world's palette once the flash has passed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/executable_runner.h"

namespace mw::test {
namespace {

using nlohmann::json;

// Samples the game while it plays itself, then searches the samples for the moment the world
// change is complete. This avoids relying on an exact time for the win, the banner or the palette
// change.
TEST(WorldsEndToEnd, WinningLevelNineOpensTheNextWorldWithItsBannerAndPalette) {
    TempDir dir;
    std::vector<json> script = {R"({"cmd": "set_pref", "key": "LEVEL_ID", "int": 9})"_json,
                                R"({"cmd": "advance", "seconds": 6})"_json,
                                R"({"id": "start", "cmd": "read_level"})"_json};
    // 80 samples half a second apart cover 40 seconds of play. No time is advanced between the two
    // readings of a sample, so both describe the same moment.
    for (int i = 0; i < 80; ++i) {
        script.push_back(R"({"cmd": "advance", "seconds": 0.5})"_json);
        script.push_back(R"({"id": "worlds", "cmd": "read_worlds"})"_json);
        script.push_back(
            R"({"id": "board", "cmd": "read_field", "path": "Frame/Board/Panel", "component": "MeshRenderer", "field": "Materials"})"_json);
    }
    script.push_back(R"({"cmd": "quit"})"_json);
    const ExecutableRun run = RunScript(dir, script, "--autoplay --remote Worlds=1");
    ASSERT_EQ(run.exitCode, 0);
    std::vector<json> worlds, boards;
    json start;
    for (const json& answer : run.lines) {
        if (!answer.contains("id")) continue;
        ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
        // The sampled ids repeat, so their answers are gathered in lists; a map by id would keep
        // just the last one.
        if (answer["id"] == "start") start = answer;
        if (answer["id"] == "worlds") worlds.push_back(answer);
        if (answer["id"] == "board") boards.push_back(answer);
    }
    ASSERT_EQ(start["level"], 9);
    // Equal lengths let index i pair a worlds reading with its board reading.
    ASSERT_EQ(worlds.size(), boards.size());
    const std::string mint = "materials/palettes/bg_mint_background";
    bool bannerSeen = false;
    // The list's size stands for "not found" and is asserted against before it is used as an
    // index.
    std::size_t applied = worlds.size();
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        const json& w = worlds[i];
        const std::string material = boards[i]["value"][0]["asset"];
        if (w["currentLevel"] == 9) EXPECT_NE(material, mint) << "the first block keeps the starting board";
        if (w["currentLevel"] == 10 && w["bannerRunning"] == true) bannerSeen = true;
        // The first sample on level 10 with world 0 unlocked and the banner finished is the one
        // examined. A sample with the banner still running sets bannerSeen instead, and the search
        // goes on.
        if (w["currentLevel"] == 10 && w["lastUnlocked"] == 0 && w["bannerRunning"] == false) {
            applied = i;
            break;
        }
    }
    EXPECT_TRUE(bannerSeen) << "the banner ran at the start of level 10";
    ASSERT_LT(applied, worlds.size()) << "world 0 was unlocked during level 10";
    EXPECT_TRUE(worlds[applied]["worlds"][0]["unlocked"]);
    EXPECT_EQ(worlds[applied]["worlds"][0]["background"], "bg_mint");
    EXPECT_EQ(boards[applied]["value"][0]["asset"], mint) << "the board took the world's palette";
}

}  // namespace
}  // namespace mw::test
