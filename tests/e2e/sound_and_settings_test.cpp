// The shipped game heard and set through the driver: the sounds of a scripted win of the first level,
// in order, and the settings switches kept across a restart of the executable.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/executable_runner.h"

namespace mw::test {
namespace {

// Returns a copy of the first answer with the id, or null if there is none. Heard() calls value()
// on what it is given, which throws on null, so the id passed on must exist in the script.
nlohmann::json Answer(const std::vector<nlohmann::json>& answers, const std::string& id) {
    for (const auto& a : answers)
        if (a.value("id", "") == id) return a;
    return nlohmann::json();
}

// Names of the one-shot effects and music in a read_sounds answer (the rolling loop left out).
std::vector<std::string> Heard(const nlohmann::json& answer) {
    // The order of the answer is kept, which the order check in the win test relies on. An answer
    // without "sounds" gives an empty list.
    std::vector<std::string> names;
    for (const auto& s : answer.value("sounds", nlohmann::json::array()))
        if (s.value("kind", "") != "loop") names.push_back(s.value("name", ""));
    return names;
}

// Reads the sounds twice, once on the menu and once after the win. The second list is expected to
// begin with the button press, not the menu music, so a reading covers what was played since the
// one before it.
TEST(SoundEndToEnd, AScriptedWinIsHeardInOrder) {
    TempDir dir;
    const auto answers = RunScript(dir,
                                   std::vector<nlohmann::json>{
                                       R"({"cmd": "advance", "seconds": 6})",
                                       R"({"id": "menu", "cmd": "read_sounds"})",
                                       R"({"cmd": "press_ui", "path": "Frame/Canvas/Menu/Play"})",
                                       R"({"cmd": "advance", "seconds": 1})",
                                       R"({"cmd": "press_color", "color": "Blue"})",
                                       R"({"cmd": "advance", "seconds": 6})",
                                       R"({"id": "state", "cmd": "read_game_state"})",
                                       R"({"id": "play", "cmd": "read_sounds"})",
                                       R"({"cmd": "quit"})",
                                   })
                             .lines;
    ASSERT_FALSE(answers.empty()) << "no answer from " << MW_EXECUTABLE;
    // Without a win the sound list would mean little, so the end state is asserted first.
    ASSERT_EQ(Answer(answers, "state")["state"], "SUCCESS") << Answer(answers, "state").dump();
    EXPECT_EQ(Heard(Answer(answers, "menu")), std::vector<std::string>{"music_menu"});
    // The success screen follows with its win, stars and wheel; the first of each is what matters.
    std::vector<std::string> heard = Heard(Answer(answers, "play"));
    // The comparison below takes the first four names through begin() + 4, which is valid only if
    // the list is at least that long.
    ASSERT_GE(heard.size(), 6u) << Answer(answers, "play").dump();
    const std::vector<std::string> expected{"button", "music_play", "launch", "catch"};
    EXPECT_EQ(std::vector<std::string>(heard.begin(), heard.begin() + 4), expected)
        << Answer(answers, "play").dump();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "win"), 1) << "one win, not one per layer";
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "star"), 3);
}

// Starts the executable twice over the same temporary folder. The first run changes two switches
// and quits; the second changes none, so what it reads can come only from what the first run
// stored.
TEST(SettingsEndToEnd, SwitchesAreKeptAcrossARestart) {
    TempDir dir;
    // Shared by both runs and ending with the settings panel open, so the switches are read at the
    // same point in each.
    const std::vector<nlohmann::json> toPlay{
        R"({"cmd": "advance", "seconds": 6})",
        R"({"cmd": "press_ui", "path": "Frame/Canvas/Menu/Play"})",
        R"({"cmd": "advance", "seconds": 1})",
        R"({"cmd": "press_ui", "path": "Frame/Canvas/Game/Hud/Settings"})",
        R"({"cmd": "advance", "seconds": 1})",
    };
    std::vector<nlohmann::json> first = toPlay;
    // The order matters. The default switches are read before they change, and the read_sounds
    // without an id takes up the sounds made so far, so the later "silent" reading does not
    // include effects from before the switch. The panel is closed before the colour press that
    // should launch marbles.
    for (const char* line :
         {R"({"id": "opened", "cmd": "read_settings"})",
          R"({"cmd": "set_setting", "name": "sound", "on": false})",
          R"({"cmd": "set_setting", "name": "haptics", "on": false})", R"({"cmd": "read_sounds"})",
          R"({"cmd": "press_setting", "button": "background"})", R"({"cmd": "advance", "seconds": 1})",
          R"({"id": "closed", "cmd": "read_settings"})", R"({"cmd": "press_color", "color": "Blue"})",
          R"({"cmd": "advance", "seconds": 1})", R"({"id": "silent", "cmd": "read_sounds"})",
          R"({"cmd": "quit"})"})
        first.push_back(nlohmann::json::parse(line));
    const auto before = RunScript(dir, first).lines;
    ASSERT_FALSE(before.empty()) << "no answer from " << MW_EXECUTABLE;
    const nlohmann::json opened = Answer(before, "opened");
    EXPECT_EQ(opened["opened"], true) << opened.dump();
    EXPECT_EQ(opened["switches"], (nlohmann::json{{"haptics", true}, {"music", true}, {"sound", true}}));
    EXPECT_EQ(Answer(before, "closed")["opened"], false);
    const nlohmann::json silent = Answer(before, "silent");
    // The JSON value is const, and indexing a const object by a missing key is undefined
    // behaviour, so the member's presence is asserted first.
    ASSERT_TRUE(silent.contains("sounds")) << silent.dump();
    // A muted effect may still be listed, but with volume 0. Other kinds are passed over, since
    // music stays switched on.
    for (const auto& s : silent["sounds"])
        if (s["kind"] == "effect") EXPECT_EQ(s["volume"], 0.0) << "effects are off: " << s.dump();

    std::vector<nlohmann::json> second = toPlay;
    second.push_back(nlohmann::json::parse(R"({"id": "again", "cmd": "read_settings"})"));
    second.push_back(nlohmann::json::parse(R"({"cmd": "quit"})"));
    const auto after = RunScript(dir, second).lines;
    // Music was left alone in the first run, so its true beside two false values shows that the
    // switches are stored separately.
    EXPECT_EQ(Answer(after, "again")["switches"],
              (nlohmann::json{{"haptics", false}, {"music", true}, {"sound", false}}))
        << Answer(after, "again").dump();
}

}  // namespace
}  // namespace mw::test
