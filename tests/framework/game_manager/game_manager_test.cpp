/*
 * Runs whole level scenes through the framework and checks what is left behind: stored
 * preferences, recorded analytics events, the journal of view calls and the log. LoadLevel writes
 * a scene, loads it and hands back the game manager, and Play then moves the global state through
 * GAME to an end state. Those steps share one preference store and one set of recorders, so a test
 * that loops over cases has to reset them itself. Values that set-up should read are stored before
 * the load, while the view journal is cleared after it to drop the set-up calls.
 */
#include <gtest/gtest.h>

#include <limits>

#include "framework/framework_fixture.h"
#include "framework/game_manager/game_manager.h"
#include "framework/leveling/kv_level_manager.h"
#include "framework/leveling/stored_level.h"
#include "framework/pipeline/demo_pipeline_test.h"
#include "framework/state/global_state_manager.h"
#include "platform/core/command_table.h"
#include "platform/core/game_time.h"

namespace mw::test {
namespace {

using BaseTemplate::GameManager;
using BaseTemplate::GameState;
using BaseTemplate::GlobalStateManager;

class GameManagerTest : public FrameworkTest {
  protected:
    GameManagerTest() { WriteStandardData(); }
    // The scene file is written anew on each call, so a loop can reuse one path with different
    // settings. The gm object carries extra fields for the manager, such as _isBonusLevel. The
    // null check is an EXPECT because the ASSERT macros need a function that returns void.
    GameManager& LoadLevel(const std::string& scene = "scenes/level_a",
                           const std::string& startState = "MAIN_MENU",
                           const nlohmann::json& gm = nlohmann::json::object()) {
        WriteScene(scene, LevelObjects(startState, gm));
        Load(scene);
        GameManager* manager = GameManager::Instance();
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    // Keeps the recorded order, so after one Play element 0 is the start event and element 1 the
    // complete or fail event. A record without an "event" field reads as an empty name and is
    // skipped instead of throwing.
    std::vector<nlohmann::json> Progressions() {
        std::vector<nlohmann::json> out;
        for (auto& e : Recorded("analytics"))
            if (e.value("event", "") == "progression") out.push_back(e);
        return out;
    }
    // Passing through GAME first matters: entering it sends the start event, so a direct jump to
    // the end state would leave one progression where the tests expect two. No frame is stepped
    // here, so the callers check only what the state changes do at once.
    void Play(GameState end) {
        GlobalStateManager::Instance()->ChangeGameState(GameState::GAME);
        GlobalStateManager::Instance()->ChangeGameState(end);
    }
};

TEST_F(GameManagerTest, SetUpFindsTheManagersShowsTheStartScreenAndRaisesReadyLast) {
    // Stored before the load, because both the currency and the displayed currency are expected to
    // start from this value.
    prefs().SetInt("Currency", 250);
    LogCapture log;
    GameManager& gm = LoadLevel();
    EXPECT_TRUE(gm.IsLevelSetup());
    EXPECT_NE(gm.LevelingManager(), nullptr);
    EXPECT_NE(gm.UIManager(), nullptr);
    EXPECT_EQ(gm.Currency(), 250);
    EXPECT_EQ(gm.DisplayedCurrency(), 250);
    EXPECT_EQ(prefs().GetInt("firstLaunch"), 1);
    EXPECT_EQ(Time::TargetFrameRate(), 30) << "the leveling manager's Init ran";
    EXPECT_TRUE(log.Contains("Level 0 Ready"));
    // The whole journal is compared, so order counts: all four views are initialised, then all are
    // hidden, then the start screen is shown, and LevelReady comes last. The numbers in that last
    // entry tell how many events had been sent by then, 0 here and 1 when the level starts in
    // GAME.
    EXPECT_EQ(ViewJournal(),
              (std::vector<std::string>{"menu:Init", "game:Init", "success:Init", "failure:Init",
                                        "menu:Hide!", "game:Hide!", "success:Hide!", "failure:Hide!",
                                        "menu:Show!", "LevelReady progression=0 Level_Start=0"}));
    EXPECT_TRUE(Progressions().empty()) << "MAIN_MENU as the start state sends nothing";
}

TEST_F(GameManagerTest, AStartStateOfGameSendsItsEventsBeforeLevelReady) {
    GameManager& gm = LoadLevel("scenes/level_a", "GAME");
    const auto& j = ViewJournal();
    ASSERT_FALSE(j.empty());
    // Both counts are 1 because entering GAME sends its events during set-up, ahead of LevelReady.
    // A listener to LevelReady can therefore rely on the start events being out already.
    EXPECT_EQ(j.back(), "LevelReady progression=1 Level_Start=1");
    EXPECT_NE(std::find(j.begin(), j.end(), "game:Show!"), j.end()) << "the start screen is the game screen";
    EXPECT_EQ(GameManager::GameAdsCount() > 0, true);
    EXPECT_EQ(Progressions().at(0)["status"], "start");
    EXPECT_EQ(Progressions().at(0)["progression02"], "Level_1");
    (void)gm;
}

// One played level and its expected traces. Levels are stored from 0 but reported from 1, so
// stored level 5 gives "Level_6" and number 6. A launchedLevel of -1 means that no particular
// level was launched.
struct CounterCase {
    const char* name;
    int storedLevel;
    int launchedLevel;
    bool bonus;
    GameState end;
    int expectedStored;
    int expectedEnded;
    const char* completedKey;
    const char* world;
    std::string levelString;
    int levelNumber;
};

TEST_F(GameManagerTest, LevelCountersAndEventsAfterALevel) {
    // Only a win on the stored level itself moves the counter. With 5 stored, winning launched
    // level 2 leaves 5, while winning launched level 5 stores 6. A loss leaves it too, and so does
    // a bonus win, where 4 stays 4. Events name the level being played by the stored counter, so
    // the launched level 2 is still reported as "Level_6".
    const CounterCase cases[] = {
        {"won regular level 0", 0, -1, false, GameState::SUCCESS, 1, 1, "LevelCompleted0", "world1",
         "Level_1", 1},
        {"lost regular level 0", 0, -1, false, GameState::FAILURE, 0, 0, "LevelCompleted-1", "world1",
         "Level_1", 1},
        {"won bonus level 4", 4, -1, true, GameState::SUCCESS, 4, 4, "LevelCompleted3", "bonusWorld",
         "BonusLevel_level_a_5", 5},
        {"won launched level 2 at stored 5", 5, 2, false, GameState::SUCCESS, 5, 5, "LevelCompleted2",
         "world1", "Level_6", 6},
        {"won launched level 5 at stored 5", 5, 5, false, GameState::SUCCESS, 6, 6, "LevelCompleted5",
         "world1", "Level_6", 6},
    };
    for (const CounterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The store and both recorders outlive the loaded scene. Without this reset a
        // LevelCompleted key or an event from an earlier case could satisfy or break the checks of
        // the next one.
        prefs().DeleteAll();
        services().FindRecorder("analytics")->Clear();
        services().FindRecorder("second_analytics")->Clear();
        prefs().SetInt("LEVEL_ID", c.storedLevel);
        GameManager& gm = LoadLevel("scenes/level_a", "MAIN_MENU", {{"_isBonusLevel", c.bonus}});
        // Set after the load, on the manager just returned, and before Play, since the end state
        // is where the launched level is compared with the stored one.
        gm.SetLaunchedLevel(c.launchedLevel);
        ViewJournal().clear();
        Play(c.end);

        EXPECT_EQ(prefs().GetInt("LEVEL_ID", -99), c.expectedStored);
        EXPECT_EQ(gm.LevelEnded(), c.expectedEnded);
        EXPECT_EQ(prefs().GetInt(c.completedKey), 1);
        const auto progressions = Progressions();
        // An ASSERT, because the lines below index into the list and must not run on a shorter
        // one.
        ASSERT_EQ(progressions.size(), 2u);
        EXPECT_EQ(progressions[1]["status"], c.end == GameState::SUCCESS ? "complete" : "fail");
        for (auto& p : progressions) {
            EXPECT_EQ(p["progression01"], c.world);
            EXPECT_EQ(p["progression02"], c.levelString);
        }
        ASSERT_EQ(SecondEvents("Level_Start").size(), 1u);
        EXPECT_EQ(SecondEvents("Level_Start")[0]["properties"]["Level_Number"], c.levelNumber);
        ASSERT_EQ(SecondEvents("Level_Passed").size(), 1u) << "wins and losses send the same name";
        EXPECT_EQ(SecondEvents("Level_Passed")[0]["properties"]["Level_Number"], c.levelNumber)
            << "the number is read before the level moves";
        EXPECT_EQ(ViewJournal().back(), c.end == GameState::SUCCESS ? "success:Show" : "failure:Show");
    }
}

// A stored level out of range (an old build, a hand-edited or corrupt store) is the nearest sane
// level everywhere: in the events, in the next level stored, and in the tuning steps.
TEST_F(GameManagerTest, OutOfRangeStoredLevelsCountAsTheNearestSaneLevel) {
    using BaseTemplate::c_MaxLevel;
    // Traced for -2: it counts as level 0, is reported as "Level_1", and a win stores 1. At the
    // upper end a win stores c_MaxLevel again rather than one more, so the counter cannot climb
    // out of range.
    const struct {
        int stored;
        int level;
        std::string levelString;
        int storedAfterWin;
        int keepLast;  // a keep-last-value step from level 3 over {10, 11, 12}
        bool logged;
    } cases[] = {
        {5, 5, "Level_6", 6, 12, false},
        {-2, 0, "Level_1", 1, 10, true},
        {std::numeric_limits<int>::min(), 0, "Level_1", 1, 10, true},
        {std::numeric_limits<int>::max(), c_MaxLevel, "Level_" + std::to_string(c_MaxLevel + 1), c_MaxLevel,
         12, true},
    };
    // With level 5 the offset is 5 - 3 = 2, the last element, 12. Level 0 lies below the step and
    // gets the first element, 10. c_MaxLevel runs past the end and stays on 12.
    BaseTemplate::LevelingInts keepLast;
    keepLast.LowerStepLevel = 3;
    keepLast.AccessMode = BaseTemplate::AccessMode::ORDERED;
    keepLast.OrderingMode = BaseTemplate::OrderingMode::KEEP_LAST_VALUE;
    keepLast.ContentArray = {10, 11, 12};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs().DeleteAll();
        services().FindRecorder("analytics")->Clear();
        prefs().SetInt("LEVEL_ID", c.stored);
        // Opened before the load so that it also catches messages logged while the scene is being
        // set up.
        LogCapture log;
        GameManager& gm = LoadLevel();
        EXPECT_EQ(gm.CurrentLevel(), c.level);
        EXPECT_EQ(gm.LevelingManager()->GetStepValue(keepLast), c.keepLast);
        Play(GameState::SUCCESS);
        ASSERT_EQ(Progressions().size(), 2u);
        EXPECT_EQ(Progressions()[0]["progression02"], c.levelString);
        EXPECT_EQ(prefs().GetInt("LEVEL_ID"), c.storedAfterWin);
        EXPECT_EQ(log.Count(LogLevel::Error, "is out of range") > 0, c.logged);
        EXPECT_FALSE(log.Contains("The leveling value could not be found.")) << "keep-last below its step";
    }
}

// Against a stored highscore of 3, a score of 2 changes only the score, 3 leaves the highscore at
// 3, and 7 raises it. A level's score and its completed flag are independent: giving level 4 a
// score does not complete it.
TEST_F(GameManagerTest, ScoreRaisesTheHighscoreWhenNotBelowIt) {
    GameManager& gm = LoadLevel();
    prefs().SetInt("Highscore", 3);
    gm.SetScore(2);
    EXPECT_EQ(prefs().GetInt("Highscore"), 3);
    EXPECT_EQ(gm.Score(), 2);
    prefs().DeleteKey("Highscore");
    prefs().SetInt("Highscore", 3);
    gm.SetScore(3);
    EXPECT_EQ(prefs().GetInt("Highscore"), 3);
    gm.SetScore(7);
    EXPECT_EQ(prefs().GetInt("Highscore"), 7);
    gm.SetCurrency(40);
    EXPECT_EQ(prefs().GetInt("Currency"), 40);
    gm.SetLevelScore(4, 2);
    EXPECT_EQ(gm.GetLevelScore(4), 2);
    EXPECT_FALSE(gm.IsLevelCompleted(4));
    gm.SetLevelCompleted(4);
    EXPECT_TRUE(gm.IsLevelCompleted(4));
}

TEST_F(GameManagerTest, QuitSendsTheLevelNumber) {
    prefs().SetInt("LEVEL_ID", 2);
    LoadLevel();
    // Shutting the engine down is what sends the closing event. Stored level 2 is reported as 3,
    // counted from 1.
    engine->Shutdown();
    ASSERT_EQ(SecondEvents("App_Close_Level").size(), 1u);
    EXPECT_EQ(SecondEvents("App_Close_Level")[0]["properties"]["Level_Number"], 3);
}

TEST_F(GameManagerTest, AnUnknownStateIsLoggedAndIgnored) {
    GameManager& gm = LoadLevel();
    LogCapture log;
    // Cleared so that only the effects of the two invalid calls remain. The four hides without a
    // following show mean that an unknown view leaves every screen hidden.
    ViewJournal().clear();
    gm.HandleOnGameStateChanged(static_cast<GameState>(7));
    gm.UIManager()->ChangeView(static_cast<GameState>(7), true, true);
    EXPECT_TRUE(log.Contains("Game State not found"));
    EXPECT_TRUE(log.Contains("View not found"));
    EXPECT_EQ(ViewJournal(),
              (std::vector<std::string>{"menu:Hide!", "game:Hide!", "success:Hide!", "failure:Hide!"}));
}

TEST_F(GameManagerTest, ASceneWithoutLevelingManagerFallsBackToTheStore) {
    auto objects = LevelObjects();
    objects.erase(1);  // the leveling manager
    WriteScene("scenes/bare", objects);
    prefs().SetInt("LEVEL_ID", 3);
    // Covers the load, the level query and the win together, so the single error expected at the
    // end holds over repeated lookups of the absent manager.
    LogCapture log;
    Load("scenes/bare");
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->CurrentLevel(), 3);
    Play(GameState::SUCCESS);
    EXPECT_EQ(prefs().GetInt("LEVEL_ID"), 4);
    EXPECT_EQ(log.Count(LogLevel::Error, "no leveling manager in the scene"), 1u) << "reported once";
}

TEST_F(GameManagerTest, TheDemoComponentWinsAfterSixSeconds) {
    auto objects = LevelObjects();
    objects.push_back({{"name", "Demo"}, {"components", {{{"type", "DemoPipeLineTest"}}}}});
    WriteScene("scenes/demo", objects);
    Load("scenes/demo");
    // The steps add up to 5.9 and then 6.1 seconds, one on each side of the six-second mark. The
    // win goes through the normal path, so the stored level moves from 0 to 1.
    StepSeconds(5.9);
    EXPECT_EQ(GlobalStateManager::Instance()->CurrentGameState, GameState::MAIN_MENU);
    StepSeconds(0.2);
    EXPECT_EQ(GlobalStateManager::Instance()->CurrentGameState, GameState::SUCCESS);
    EXPECT_EQ(prefs().GetInt("LEVEL_ID"), 1);
}

TEST_F(GameManagerTest, DriverCommandsReadAndChangeTheStateAndTheLevel) {
    // The commands have to be in the global table before the lambda below looks them up by name.
    RegisterFrameworkCommands();
    prefs().SetInt("LEVEL_ID", 4);
    LoadLevel();
    // Calls the handler directly, so a CommandError reaches the EXPECT_THROW checks instead of
    // being turned into a reply.
    auto run = [&](const nlohmann::json& request) {
        const CommandHandler* h = CommandTable::Global().Find(request["cmd"].get<std::string>());
        EXPECT_NE(h, nullptr);
        return (*h)(*engine, request);
    };
    EXPECT_EQ(run({{"cmd", "read_game_state"}})["state"], "MAIN_MENU");
    EXPECT_EQ(run({{"cmd", "set_game_state"}, {"state", "GAME"}})["state"], "GAME");
    // A state may be given by name or by number. An unknown name and a number outside the states
    // are both refused with an error.
    EXPECT_EQ(run({{"cmd", "set_game_state"}, {"state", 3}})["value"], 3);
    EXPECT_THROW(run({{"cmd", "set_game_state"}, {"state", "WON"}}), CommandError);
    EXPECT_THROW(run({{"cmd", "set_game_state"}, {"state", 9}}), CommandError);
    const auto level = run({{"cmd", "read_level"}});
    EXPECT_EQ(level["level"], 4) << "a loss leaves the level";
    EXPECT_EQ(level["launchedLevel"], -1);
    EXPECT_EQ(level["scene"]["name"], "level_a");
}

}  // namespace
}  // namespace mw::test
