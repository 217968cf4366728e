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

namespace mw::test {
namespace {

std::vector<nlohmann::json> RunScript(const TempDir& dir, const std::vector<std::string>& lines) {
    const auto script = dir.Path() / "script.txt";
    {
        std::ofstream out(script);
        for (const std::string& l : lines) out << l << "\n";
    }
    const std::string command = std::string(MW_EXECUTABLE) + " --headless --data-dir '" +
                                (dir.Path() / "data").string() + "' --script '" + script.string() +
                                "' 2>/dev/null";
    std::vector<nlohmann::json> answers;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return answers;
    char buffer[1 << 16];
    std::string line;
    while (fgets(buffer, sizeof buffer, pipe)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded()) answers.push_back(j);
            line.clear();
        }
    }
    pclose(pipe);
    return answers;
}

TEST(EntrySequenceEndToEnd, AFreshStartLoadsTheLevelSceneOfTheStoredLevel) {
    TempDir dir;
    const auto answers =
        RunScript(dir, {
                           R"({"id": "entry", "cmd": "scene"})",
                           R"({"cmd": "advance", "seconds": 6})",
                           R"({"id": "level", "cmd": "read_level"})",
                           R"({"id": "state", "cmd": "read_game_state"})",
                           R"({"id": "variant", "cmd": "get_pref", "key": "LevelPipeline"})",
                           R"({"id": "reminder", "cmd": "get_pref", "key": "firstLaunchNotification"})",
                           R"({"id": "play", "cmd": "set_game_state", "state": "GAME"})",
                           R"({"id": "win", "cmd": "set_game_state", "state": 2})",
                           R"({"id": "after", "cmd": "read_level"})",
                           R"({"cmd": "quit"})",
                       });
    auto answer = [&](const std::string& id) {
        for (auto& a : answers)
            if (a.value("id", "") == id) return a;
        return nlohmann::json();
    };
    ASSERT_FALSE(answers.empty()) << "no answer from " << MW_EXECUTABLE;
    EXPECT_EQ(answer("entry")["scene"]["buildIndex"], 0) << answer("entry").dump();
    const auto level = answer("level");
    ASSERT_EQ(level.value("ok", false), true) << "read_level: " << level.dump();
    EXPECT_EQ(level["scene"]["name"], "level_placeholder") << level.dump();
    EXPECT_EQ(level["level"], 0);
    EXPECT_EQ(level["launchedLevel"], -1);
    EXPECT_EQ(answer("state")["state"], "MAIN_MENU") << answer("state").dump();
    EXPECT_EQ(answer("reminder")["value"], 0) << "the first start scheduled its reminder";
    EXPECT_EQ(answer("win")["state"], "SUCCESS") << answer("win").dump();
    EXPECT_EQ(answer("after")["level"], 1) << "a won level advances the stored level";
}

}  // namespace
}  // namespace mw::test
