// The entry sequence through the real executable and the shipped assets: a fresh data folder, the
// entry scene waits for the remote values (or its time-out) and loads the level scene of the stored
// level, answering the framework's driver commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/executable_runner.h"

namespace mw::test {
namespace {

TEST(EntrySequenceEndToEnd, AFreshStartLoadsTheLevelSceneOfTheStoredLevel) {
    TempDir dir;
    const auto answers =
        RunScript(dir, std::vector<nlohmann::json>{
                           R"({"id": "entry", "cmd": "scene"})",
                           R"({"cmd": "advance", "seconds": 6})",
                           R"({"id": "level", "cmd": "read_level"})",
                           R"({"id": "state", "cmd": "read_game_state"})",
                           R"({"id": "variant", "cmd": "get_pref", "key": "LevelPipeline"})",
                           R"({"id": "reminder", "cmd": "get_pref", "key": "firstLaunchNotification"})",
                           R"({"id": "play", "cmd": "set_game_state", "state": "GAME"})",
                           R"({"id": "win", "cmd": "set_game_state", "state": 2})",
                           R"({"cmd": "advance", "seconds": 1})",
                           R"({"id": "after", "cmd": "read_level"})",
                           R"({"cmd": "quit"})",
                       })
            .lines;
    auto answer = [&](const std::string& id) {
        for (auto& a : answers)
            if (a.value("id", "") == id) return a;
        return nlohmann::json();
    };
    ASSERT_FALSE(answers.empty()) << "no answer from " << MW_EXECUTABLE;
    EXPECT_EQ(answer("entry")["scene"]["buildIndex"], 0) << answer("entry").dump();
    const auto level = answer("level");
    ASSERT_EQ(level.value("ok", false), true) << "read_level: " << level.dump();
    // Level 0 is the first tutorial scene of the pipeline.
    EXPECT_EQ(level["scene"]["path"], "scenes/level_01") << level.dump();
    EXPECT_EQ(level["level"], 0);
    EXPECT_EQ(level["launchedLevel"], -1);
    EXPECT_EQ(answer("state")["state"], "MAIN_MENU") << answer("state").dump();
    EXPECT_EQ(answer("reminder")["value"], 0) << "the first start scheduled its reminder";
    EXPECT_EQ(answer("win")["state"], "SUCCESS") << answer("win").dump();
    // The publisher SDK's level-completed callback, a frame later, advances the stored level.
    EXPECT_EQ(answer("after")["level"], 1) << "a won level advances the stored level";
}

}  // namespace
}  // namespace mw::test
