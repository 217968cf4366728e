// The success screen through the real executable and the shipped first level: the level is won, the
// fortune wheel's reward is claimed by video, the claim opens the skin panel, its continue moves on to the
// next level, and the coins are stored once, at the amount the needle stood on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/executable_runner.h"

namespace mw::test {
namespace {

using nlohmann::json;

// The whole script is fixed before the executable starts, so no command can depend on an earlier
// answer; the checks run on the collected answers after the process has quit.
TEST(EndScreensEndToEnd, AWheelClaimByVideoPaysTheMultipliedRewardOnceAndMovesOn) {
    TempDir dir;
    // The video's outcome has to be scripted before the press that asks for it, and the 3 seconds
    // after the press cover its 0.5 second delay. The unlock panel is read before its continue is
    // pressed, because the continue leaves this level.
    const std::vector<json> script = {
        R"({"cmd": "advance", "seconds": 3})"_json,
        R"({"id": "play", "cmd": "press_ui", "path": "Frame/Canvas/Menu/Play"})"_json,
        R"({"cmd": "advance", "seconds": 1.5})"_json,
        R"({"id": "blue", "cmd": "press_color", "color": "Blue"})"_json,
        R"({"cmd": "advance", "seconds": 8})"_json,
        R"({"id": "before", "cmd": "read_success_screen"})"_json,
        R"({"id": "video", "cmd": "script_rewarded_video", "outcome": "reward", "delay": 0.5})"_json,
        R"({"id": "claim", "cmd": "press_success_screen", "control": "wheel_video"})"_json,
        R"({"cmd": "advance", "seconds": 3})"_json,
        R"({"id": "unlock", "cmd": "read_unlock_progress"})"_json,
        R"({"id": "onwards", "cmd": "press_second_panel", "control": "continue"})"_json,
        R"({"cmd": "advance", "seconds": 1})"_json,
        R"({"id": "coins", "cmd": "get_pref", "key": "Currency"})"_json,
        R"({"id": "level", "cmd": "read_level"})"_json,
        R"({"id": "panel", "cmd": "read_currency_panel"})"_json,
        R"({"cmd": "quit"})"_json,
    };
    const ExecutableRun run = RunScript(dir, script, "--dev");
    ASSERT_EQ(run.exitCode, 0);
    std::map<std::string, json> a;
    // Answers are keyed by id; commands sent without one, such as the advances, are skipped. A
    // failed answer is still stored, so the later checks can show what it held.
    for (const json& answer : run.lines) {
        if (!answer.contains("id")) continue;
        EXPECT_TRUE(answer.value("ok", false)) << answer.dump();
        a[answer["id"].get<std::string>()] = answer;
    }
    const json& before = a["before"];
    ASSERT_TRUE(before["displayed"].get<bool>()) << before.dump();
    EXPECT_EQ(before["stars"], 3);
    EXPECT_EQ(before["title"], "LEVEL 1 COMPLETED");
    ASSERT_TRUE(before["wheel"].is_object()) << before.dump();
    EXPECT_EQ(before["wheel"]["reward"], 300);
    EXPECT_TRUE(before["wheel"]["regularShown"]);
    // Nothing may be credited before the claim, otherwise the stored amount could not be put down
    // to the video.
    EXPECT_EQ(before["credited"], false);

    // Where the needle stands is not fixed, so the amount is derived from the reported multiplier:
    // 3 would give 900.
    EXPECT_EQ(before["wheel"]["rewardMultiplied"], 300 * before["wheel"]["multiplier"].get<int>());
    const json& claimed = a["claim"]["wheel"];
    EXPECT_FALSE(claimed["sweeping"]) << "the press stopped the needle";
    EXPECT_EQ(a["unlock"]["panel"]["gauge"], "10%")
        << "the claim opened the skin panel; the first win fills 10 %";
    // The claim's own answer gives the expected amount. A payment made twice would show here as
    // double, for example 1800 instead of 900.
    const int coins = a["coins"]["value"];
    EXPECT_EQ(coins, claimed["rewardMultiplied"].get<int>()) << "stored once, at the stopped amount";
    EXPECT_EQ(a["panel"]["shown"], coins) << "the next level's counter starts from the stored coins";
    EXPECT_EQ(a["level"]["scene"]["name"], "level_02");
    // Levels count from 0 and scene names from 1, so level 1 is level_02.
    EXPECT_EQ(a["level"]["level"], 1);
}

}  // namespace
}  // namespace mw::test
