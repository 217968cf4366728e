// A small two-colour level played to the win through the real executable and its automation driver:
// the main menu's play control, one press per colour, the stops catching, the move count, the slot
// row, the success state and the stored level.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/executable_runner.h"

namespace mw::test {
namespace {

using nlohmann::json;

// The test level lives in tests/data/e2e; scene paths are relative to the game's assets folder.
std::string LevelScenePath() {
    // The path is computed from both folders, so it holds wherever the source tree lies. With
    // assets in /r/assets and test data in /r/tests/data it becomes ../tests/data/e2e/level.
    const auto rel = std::filesystem::relative(std::filesystem::path(MW_TEST_DATA) / "e2e" / "level",
                                               std::filesystem::path(MW_ASSET_ROOT));
    // Forward slashes on every platform, as in the game's own scene paths such as scenes/level_01.
    return rel.generic_string();
}

// The pointer leads into the answer passed in, so that answer must outlive it and stay unchanged;
// a temporary would leave it dangling. No match gives nullptr.
const json* StopAt(const json& answer, const std::string& path) {
    for (const json& s : answer["stops"])
        if (s["path"] == path) return &s;
    return nullptr;
}

TEST(PlayLevelTest, TwoPressesWinTheTwoColourLevelWithThreeStars) {
    TempDir dir;
    // Readings are taken after the first press and again after the second, so the half-played
    // level can be told from the won one. Steps whose answer matters carry an id: 12 of the 18
    // commands.
    const std::vector<json> script = {
        {{"cmd", "advance"}, {"frames", 5}, {"id", "menu"}},
        {{"cmd", "read_game_state"}, {"id", "state_menu"}},
        {{"cmd", "press_ui"}, {"path", "Canvas/Menu/Play"}, {"id", "play"}},
        {{"cmd", "advance"}, {"frames", 3}},
        {{"cmd", "read_game_state"}, {"id", "state_game"}},
        {{"cmd", "advance"}, {"seconds", 1.5}},  // the queues slide into place
        {{"cmd", "press_color"}, {"color", "Blue"}, {"id", "blue"}},
        {{"cmd", "advance"}, {"seconds", 2}},
        {{"cmd", "read_stops"}, {"id", "stops_blue"}},
        {{"cmd", "read_moves"}, {"id", "moves_blue"}},
        {{"cmd", "press_color"}, {"color", "Yellow"}, {"id", "yellow"}},
        {{"cmd", "advance"}, {"seconds", 2}},
        {{"cmd", "read_moves"}, {"id", "moves_won"}},
        {{"cmd", "read_hud"}, {"id", "hud"}},
        {{"cmd", "advance"}, {"seconds", 1}},
        {{"cmd", "read_game_state"}, {"id", "state_end"}},
        {{"cmd", "get_pref"}, {"key", "LEVEL_ID"}, {"id", "level"}},
        {{"cmd", "quit"}},
    };
    const ExecutableRun run = RunScript(dir, script, "--scene " + LevelScenePath());
    ASSERT_EQ(run.exitCode, 0);
    std::map<std::string, json> a;
    for (const json& answer : run.lines) {
        // The waits without an id and the quit are not collected or checked for "ok".
        if (!answer.contains("id")) continue;
        EXPECT_TRUE(answer.value("ok", false)) << answer.dump();
        a[answer["id"].get<std::string>()] = answer;
    }
    // A repeated id would overwrite its earlier entry in the map, so the count drops for a
    // duplicate as well as for a missing answer. New ids in the script must be added to this
    // number.
    ASSERT_EQ(a.size(), 12u) << "every command answered";

    EXPECT_EQ(a["state_menu"]["state"], "MAIN_MENU");
    EXPECT_EQ(a["state_game"]["state"], "GAME") << "the play control starts the level";

    // The pointer stays valid while later lookups run, since inserting into a std::map does not
    // move its existing elements.
    const json* blue = StopAt(a["stops_blue"], "BlueStop");
    ASSERT_NE(blue, nullptr);
    EXPECT_TRUE((*blue)["done"]) << a["stops_blue"].dump();
    EXPECT_FALSE((*StopAt(a["stops_blue"], "YellowStop"))["done"]);
    EXPECT_EQ(a["moves_blue"]["moves"], 1);
    EXPECT_FALSE(a["moves_blue"]["succes"]);
    EXPECT_TRUE(a["moves_blue"]["score"].is_null()) << "no score before the win";

    EXPECT_EQ(a["moves_won"]["moves"], 2);
    EXPECT_EQ(a["moves_won"]["required"], 2);
    EXPECT_TRUE(a["moves_won"]["succes"]);
    EXPECT_EQ(a["moves_won"]["score"], 3) << "two moves for two stops";
    // Three stars at 100 coins make 300.
    EXPECT_EQ(a["moves_won"]["reward"], 300) << "100 coins a star";
    // The HUD reports its displayed text, so the count is the string "2" here but the number 2 in
    // read_moves.
    EXPECT_EQ(a["hud"]["moves"], "2");
    // Array comparison respects order: the slots must fill in the order of the presses, Blue
    // first.
    EXPECT_EQ(a["hud"]["slots"], json::array({"Blue", "Yellow"}));

    EXPECT_EQ(a["state_end"]["state"], "SUCCESS");
    EXPECT_EQ(a["level"]["value"], 1) << "the publisher SDK's callback advanced the stored level";
}

}  // namespace
}  // namespace mw::test
