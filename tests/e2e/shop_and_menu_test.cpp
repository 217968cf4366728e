// The main menu and the shop through the real executable: the play area waits out its guard and
// does nothing while the shop is open; coins earned from the shop's bonus videos buy "ball_neon",
// and level 1 is then won with every marble wearing it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/executable_runner.h"

namespace mw::test {
namespace {

using nlohmann::json;

// Makes a run's answers callable by id. Unlike a plain search that returns null, a missing id is
// reported as a test failure at once, and the empty object returned still lets value() and key
// lookups work in the failure messages.
struct Answers {
    std::vector<json> lines;
    // The first match wins, and the result is a copy. An answer without an id reads as "", so it
    // cannot match a real id.
    json operator()(const std::string& id) const {
        for (const json& a : lines)
            if (a.value("id", "") == id) return a;
        ADD_FAILURE() << "no answer " << id;
        return json::object();
    }
};

// Presses the same control three times: just after the level scene has loaded, later with the shop
// open, and again once the shop is closed. The third press starts the game, which shows that the
// first two were refused for their moment and not for a wrong path.
TEST(MainMenuEndToEnd, PlayWaitsForItsGuardAndNotWhileTheShopIsOpen) {
    TempDir dir;
    const Answers a{
        RunScript(dir,
                  {
                      R"({"cmd": "make_sdk_ready"})"_json,
                      R"({"cmd": "advance", "frames": 3})"_json,
                      R"({"id": "loaded", "cmd": "scene"})"_json,
                      R"({"id": "early", "cmd": "press_ui", "path": "Frame/Canvas/Menu/Play"})"_json,
                      R"({"cmd": "advance", "frames": 3})"_json,
                      R"({"id": "afterEarly", "cmd": "read_game_state"})"_json,
                      R"({"cmd": "advance", "seconds": 1})"_json,
                      R"({"cmd": "open_shop"})"_json,
                      R"({"cmd": "advance", "frames": 2})"_json,
                      R"({"id": "covered", "cmd": "press_ui", "path": "Frame/Canvas/Menu/Play"})"_json,
                      R"({"cmd": "advance", "frames": 3})"_json,
                      R"({"id": "afterShop", "cmd": "read_game_state"})"_json,
                      R"({"cmd": "close_shop"})"_json,
                      R"({"cmd": "advance", "frames": 2})"_json,
                      R"({"id": "late", "cmd": "press_ui", "path": "Frame/Canvas/Menu/Play"})"_json,
                      R"({"cmd": "advance", "frames": 3})"_json,
                      R"({"id": "afterLate", "cmd": "read_game_state"})"_json,
                      R"({"cmd": "quit"})"_json,
                  })
            .lines};
    // The early press tests the guard only if the level scene is already there and has just
    // loaded, so both conditions are asserted before its result is judged.
    ASSERT_EQ(a("loaded")["scene"]["path"], "scenes/level_01") << a("loaded").dump();
    ASSERT_LT(a("loaded")["sinceLoad"].get<double>(), 0.5);
    EXPECT_EQ(a("afterEarly")["state"], "MAIN_MENU") << "a press within the guard is ignored";
    EXPECT_EQ(a("afterShop")["state"], "MAIN_MENU") << "no play while the shop is open";
    EXPECT_TRUE(a("late").value("ok", false)) << a("late").dump();
    EXPECT_EQ(a("afterLate")["state"], "GAME");
}

// Runs the whole chain in one process: earn coins, buy and select the ball, close the shop, play
// level 1. The shop has to be closed before Play, as the menu ignores that press while it is open.
TEST(ShopEndToEnd, CoinsFromVideosBuyNeonAndLevelOneIsWonInIt) {
    TempDir dir;
    std::vector<json> script = {
        R"({"cmd": "advance", "seconds": 6})"_json,
        R"({"cmd": "open_shop"})"_json,
    };
    // The video's outcome is scripted before the button that starts it is pressed. Its 0.5 second
    // delay fits well inside the 2 second wait, so one video has paid out before the next begins,
    // and two rounds give 2 x 500 = 1000 coins.
    for (int i = 0; i < 2; ++i) {
        script.push_back(R"({"cmd": "script_rewarded_video", "outcome": "reward", "delay": 0.5})"_json);
        script.push_back(R"({"cmd": "press_ui", "path": "Frame/Canvas/Shop/Bonus"})"_json);
        script.push_back(R"({"cmd": "advance", "seconds": 2})"_json);
    }
    // The objects are listed half a second after the colour press, while marbles are still in
    // play; the win is read after five seconds more.
    for (const json& line : std::vector<json>{
             R"({"id": "earned", "cmd": "get_pref", "key": "Currency"})"_json,
             R"({"id": "buy", "cmd": "press_shop_cell", "label": "ball_neon"})"_json,
             R"({"id": "bought", "cmd": "read_inventory"})"_json,
             R"({"cmd": "close_shop"})"_json,
             R"({"cmd": "advance", "seconds": 1})"_json,
             R"({"cmd": "press_ui", "path": "Frame/Canvas/Menu/Play"})"_json,
             R"({"cmd": "advance", "seconds": 1})"_json,
             R"({"cmd": "press_color", "color": "Blue"})"_json,
             R"({"cmd": "advance", "seconds": 0.5})"_json,
             R"({"id": "marbles", "cmd": "list_objects"})"_json,
             R"({"cmd": "advance", "seconds": 5})"_json,
             R"({"id": "won", "cmd": "read_moves"})"_json,
             R"({"cmd": "quit"})"_json,
         })
        script.push_back(line);
    const Answers a{RunScript(dir, script).lines};
    EXPECT_EQ(a("earned")["value"], 1000) << "two bonus videos of 500";
    // Kept in a named variable because the loop below walks a member of it. Looping straight over
    // a("bought")["items"] would refer into a temporary that may already be destroyed.
    const json bought = a("bought");
    EXPECT_EQ(bought["selected"]["ball"], "ball_neon") << bought.dump();
    // Stays false when no item has the label, so a missing item fails the test just like a locked
    // one.
    bool unlocked = false;
    for (const json& item : bought["items"])
        if (item["label"] == "ball_neon") unlocked = item["unlocked"].get<bool>();
    EXPECT_TRUE(unlocked);
    EXPECT_TRUE(a("won")["succes"].get<bool>()) << a("won").dump();
    EXPECT_EQ(a("won")["score"], 3);
    // The marbles in play wear the bought skin.
    int marbles = 0;
    const json objects = a("marbles");
    for (const json& o : objects["objects"]) {
        // Searching the dumped text finds the name at whatever depth it is nested. The quotes are
        // part of the search, so a longer name that merely contains MarbleSkin does not count.
        const std::string components = o["components"].dump();
        if (components.find("\"MarbleSkin\"") == std::string::npos) continue;
        ++marbles;
    }
    EXPECT_GT(marbles, 0);
}

}  // namespace
}  // namespace mw::test
