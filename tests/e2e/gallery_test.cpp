// The gallery through the real executable and the shipped assets: the main menu's LEVELS button
// opens it on the current level's world; cells show progress, stars, locks and pictures; a reached
// level is replayed without moving the stored progress, an unreached one refuses the tap; a bonus
// level opens only after its video; the worlds slide by swipe and stop at both ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/executable_runner.h"

namespace mw::test {
namespace {

using nlohmann::json;

// The output lines of one run, looked up by id. The search is linear and the first match wins; a
// line without an id reads as "" and so matches no real id.
struct Answers {
    std::vector<json> lines;
    // Returns a copy, so a caller that keeps a reference into the answer must first store the
    // answer in a variable.
    json operator()(const std::string& id) const {
        for (const json& a : lines)
            if (a.value("id", "") == id) return a;
        // This failure does not stop the test: the caller gets an empty object and the remaining
        // checks still run.
        ADD_FAILURE() << "no answer " << id;
        return json::object();
    }
};

// Builds the commands that put a player's progress in place. Levels count from 0, and each pair is
// a won level with its stars: {2, 2} sets LevelCompleted2 to 1 and LevelScore2 to 2. An empty list
// sets just the current level.
std::vector<json> Prefs(int level, const std::vector<std::pair<int, int>>& completedWithScore) {
    std::vector<json> script = {{{"cmd", "set_pref"}, {"key", "LEVEL_ID"}, {"int", level}}};
    for (const auto& [l, s] : completedWithScore) {
        script.push_back({{"cmd", "set_pref"}, {"key", "LevelCompleted" + std::to_string(l)}, {"int", 1}});
        script.push_back({{"cmd", "set_pref"}, {"key", "LevelScore" + std::to_string(l)}, {"int", s}});
    }
    return script;
}

// Takes the first script by value and appends to the copy, so the preferences run ahead of the
// commands that open the gallery.
std::vector<json> Then(std::vector<json> script, const std::vector<json>& more) {
    script.insert(script.end(), more.begin(), more.end());
    return script;
}

// One run covers opening, sliding, a refused tap and a replay. The replay comes last because it
// leaves the gallery for another scene.
TEST(GalleryEndToEnd, CellsSwipesAndReplays) {
    TempDir dir;
    // The right swipe on the first world must do nothing, and the left one follows without a pause
    // and leads to world 1. Six more left swipes, a second apart, could reach world 7, so the
    // check for the last world holds for up to eight worlds; a longer gallery needs more swipes
    // here.
    const Answers a{
        RunScript(
            dir,
            Then(Prefs(4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}),
                 {
                     R"({"cmd": "advance", "seconds": 6})"_json,
                     R"({"cmd": "press_ui", "path": "Frame/Canvas/Menu/SideButtons/GalleryButton"})"_json,
                     R"({"cmd": "advance", "seconds": 1})"_json,
                     R"({"id": "open", "cmd": "read_gallery"})"_json,
                     R"({"id": "right", "cmd": "swipe_gallery", "direction": "right"})"_json,
                     R"({"id": "left", "cmd": "swipe_gallery", "direction": "left"})"_json,
                     R"({"cmd": "advance", "seconds": 1})"_json,
                     R"({"id": "second", "cmd": "read_gallery"})"_json,
                     R"({"cmd": "swipe_gallery", "direction": "left"})"_json,
                     R"({"cmd": "advance", "seconds": 1})"_json,
                     R"({"cmd": "swipe_gallery", "direction": "left"})"_json,
                     R"({"cmd": "advance", "seconds": 1})"_json,
                     R"({"cmd": "swipe_gallery", "direction": "left"})"_json,
                     R"({"cmd": "advance", "seconds": 1})"_json,
                     R"({"cmd": "swipe_gallery", "direction": "left"})"_json,
                     R"({"cmd": "advance", "seconds": 1})"_json,
                     // More swipes than there are worlds after the second: the last ones hit the end.
                     R"({"cmd": "swipe_gallery", "direction": "left"})"_json,
                     R"({"cmd": "advance", "seconds": 1})"_json,
                     R"({"id": "last", "cmd": "swipe_gallery", "direction": "left"})"_json,
                     R"({"cmd": "advance", "seconds": 1})"_json,
                     R"({"id": "still", "cmd": "read_gallery"})"_json,
                     R"({"id": "unreached", "cmd": "press_gallery_cell", "index": 5})"_json,
                     R"({"cmd": "advance", "frames": 2})"_json,
                     R"({"id": "stay", "cmd": "scene"})"_json,
                     R"({"id": "replay", "cmd": "press_gallery_cell", "index": 1})"_json,
                     R"({"cmd": "advance", "frames": 2})"_json,
                     R"({"id": "replayed", "cmd": "read_level"})"_json,
                     R"({"cmd": "quit"})"_json,
                 }))
            .lines};
    // Kept in a variable because cells below refers into it; a reference into the temporary answer
    // would dangle.
    const json open = a("open");
    // Stops here on a failed answer, since reading a missing key of a const json is undefined.
    ASSERT_TRUE(open.value("ok", false)) << open.dump();
    EXPECT_TRUE(open["open"].get<bool>());
    // The world index counts from 0 and the title from 1, so world 0 is "GALLERY 1".
    EXPECT_EQ(open["world"], 0);
    EXPECT_EQ(open["title"], "GALLERY 1");
    EXPECT_EQ(open["arrows"], json({{"left", false}, {"right", true}}));
    const json& cells = open["cells"];
    // Also keeps the fixed indices 0 to 5 used below inside the array.
    ASSERT_GE(cells.size(), 20u);
    // The stars are json and not int because 0 and null differ: level 0 was won with 0 stars,
    // while level 4 has not been won and has no stars at all.
    struct Case {
        int index;
        bool reachable, completed, lock;
        json stars;
    };
    // Current level 4: 0-3 won with 0-3 stars, 4 open, 5 on locked.
    const Case cases[] = {{0, true, true, false, 0},        {1, true, true, false, 1},
                          {2, true, true, false, 2},        {3, true, true, false, 3},
                          {4, true, false, false, nullptr}, {5, false, false, true, nullptr}};
    for (const Case& c : cases) {
        const json& cell = cells[static_cast<std::size_t>(c.index)];
        EXPECT_EQ(cell["reachable"], c.reachable) << c.index;
        EXPECT_EQ(cell["completed"], c.completed) << c.index;
        EXPECT_EQ(cell["lock"], c.lock) << c.index;
        EXPECT_EQ(cell["stars"], c.stars) << c.index;
        EXPECT_TRUE(cell["picture"].get<bool>()) << "every built level has its picture: " << c.index;
    }
    // Proves that the loop met a bonus cell; without one, its lock check would pass without
    // testing anything.
    bool anyBonus = false;
    for (const json& cell : cells)
        if (cell["bonus"].get<bool>()) {
            anyBonus = true;
            EXPECT_TRUE(cell["lock"].get<bool>()) << "a bonus level not played yet is locked";
        }
    EXPECT_TRUE(anyBonus);

    EXPECT_EQ(a("right")["world"], 0) << "nothing before the first world";
    EXPECT_EQ(a("second")["world"], 1);
    EXPECT_EQ(a("second")["title"], "GALLERY 2");
    EXPECT_EQ(a("second")["arrows"], json({{"left", true}, {"right", true}}));
    const json still = a("still");
    // The number of worlds comes from the answer, so adding a world does not change the
    // expectation: with 5 worlds the last index is 4 and the title "GALLERY 5".
    EXPECT_EQ(still["world"], still["worlds"].get<int>() - 1) << "nothing after the last world";
    EXPECT_EQ(still["title"], "GALLERY " + std::to_string(still["worlds"].get<int>()));
    EXPECT_FALSE(still["arrows"]["right"].get<bool>());

    // With the progress at 4, cell 5 is the first one out of reach.
    EXPECT_FALSE(a("unreached")["pressed"].get<bool>());
    // Scene numbers are one above the cell index, so a tap wrongly accepted on cell 5 would have
    // loaded level_06.
    EXPECT_NE(a("stay")["scene"]["path"], "scenes/level_06");
    const json replayed = a("replayed");
    EXPECT_EQ(replayed["scene"]["path"], "scenes/level_02");
    // Two separate values: the launched level is the tapped cell, 1, while the stored progress
    // stays at the 4 set at the start.
    EXPECT_EQ(replayed["launchedLevel"], 1) << "the new scene knows it is a replay";
    EXPECT_EQ(replayed["level"], 4) << "a replay does not move the progress";
}

// Needs two runs, because a script is fixed before its process starts: the first finds the index
// of a bonus cell, the second taps that cell. Both start from the same preferences, so the index
// found in one fits the other.
TEST(GalleryEndToEnd, ABonusLevelOpensOnlyAfterItsVideo) {
    TempDir dir;
    // The bonus cells come after the regular ones and take a tap once the progress has passed them:
    // a looping player far past the last cell, whatever the number of levels.
    constexpr int kPastEveryCell = 400;
    const Answers a{RunScript(dir, Then(Prefs(kPastEveryCell, {}),
                                        {
                                            R"({"cmd": "advance", "seconds": 6})"_json,
                                            R"({"id": "open", "cmd": "open_gallery"})"_json,
                                            R"({"cmd": "quit"})"_json,
                                        }))
                        .lines};
    const json open = a("open");
    ASSERT_TRUE(open.value("ok", false)) << open.dump();
    // Takes the first bonus cell that accepts a tap and has not been won; -1 means none was found
    // and ends the test at the assertion below.
    int bonus = -1;
    for (const json& cell : open["cells"])
        if (cell["bonus"].get<bool>() && cell["reachable"].get<bool>() && !cell["completed"].get<bool>()) {
            bonus = cell["index"].get<int>();
            break;
        }
    ASSERT_GE(bonus, 0) << open.dump();
    const std::string key = "BonusLevelUnlocked_" + std::to_string(bonus);
    // The same tap is sent three times: with a failing video, with a rewarded one, and once the
    // level is unlocked. It carries no id, so its effect is read from the preference and the scene
    // instead.
    const json press = {{"cmd", "press_gallery_cell"}, {"index", bonus}};
    TempDir dir2;
    // The key and the scene are read after the failed video, before the rewarded one is scripted.
    // Each 2 second advance outlasts the video's 0.5 second delay. The last tap has no video
    // scripted for it and must open the level directly.
    const Answers b{
        RunScript(dir2,
                  Then(Prefs(kPastEveryCell, {}),
                       {
                           R"({"cmd": "advance", "seconds": 6})"_json,
                           R"({"cmd": "open_gallery"})"_json,
                           R"({"cmd": "advance", "seconds": 1})"_json,
                           R"({"cmd": "script_rewarded_video", "outcome": "fail", "delay": 0.5})"_json,
                           press,
                           R"({"cmd": "advance", "seconds": 2})"_json,
                           {{"id", "failed"}, {"cmd", "get_pref"}, {"key", key}},
                           R"({"id": "sceneA", "cmd": "scene"})"_json,
                           R"({"cmd": "script_rewarded_video", "outcome": "reward", "delay": 0.5})"_json,
                           press,
                           R"({"cmd": "advance", "seconds": 2})"_json,
                           {{"id", "watched"}, {"cmd", "get_pref"}, {"key", key}},
                           R"({"id": "cells", "cmd": "read_gallery"})"_json,
                           R"({"id": "events", "cmd": "read_service_records", "service": "analytics"})"_json,
                           press,
                           R"({"cmd": "advance", "frames": 2})"_json,
                           R"({"id": "sceneB", "cmd": "scene"})"_json,
                           R"({"cmd": "quit"})"_json,
                       }))
            .lines};
    EXPECT_TRUE(b("failed")["value"].is_null()) << "a video not watched leaves the level locked";
    EXPECT_EQ(b("watched")["value"], 1);
    // Read between the video and the last tap, so the cell has to drop its rv mark on unlocking,
    // not on being played.
    EXPECT_FALSE(b("cells")["cells"][static_cast<std::size_t>(bonus)]["rv"].get<bool>());
    bool unlockEvent = false;
    // Stored before the loop because a range-for over a member of a temporary would outlive it
    // before C++23.
    const json events = b("events");
    // Searches the dumped text of each entry, so the check does not depend on which field holds
    // the event name.
    for (const json& e : events["entries"])
        if (e.dump().find("Gallery:Unlock:" + std::to_string(bonus)) != std::string::npos) unlockEvent = true;
    EXPECT_TRUE(unlockEvent) << events.dump();
    EXPECT_NE(b("sceneB")["scene"]["path"], b("sceneA")["scene"]["path"])
        << "the unlocked bonus level is played";
    // A changed path alone could also be a regular level; the name shows that it is a bonus scene.
    EXPECT_NE(b("sceneB")["scene"]["path"].get<std::string>().find("bonus"), std::string::npos);
}

}  // namespace
}  // namespace mw::test
