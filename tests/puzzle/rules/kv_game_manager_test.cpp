// The puzzle's rules: the win, the score, losses, the failure timer, the pace and the bonus rhythm.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "framework/leveling/stored_level.h"
#include "framework/roles/meta_panel_roles.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/analytics.h"
#include "puzzle/rules/level_fixture.h"

namespace mw::test {
namespace {

// Partner components standing in for the settings panel and the success screen's extras.
class FakeSettings : public Component, public ISettingsPanel {
    MW_COMPONENT(FakeSettings, Component)
  public:
    // Tests flip `open` directly to open or close the panel.
    bool Opened() const override { return open; }
    void Open() override { open = true; }
    bool open = false;
};

// Stores what the game manager asks of the success screen. The vectors keep the arguments in call
// order, so an empty vector means that the call was not made.
class FakeSuccessExtras : public Component, public ISuccessScreenPanels, public IBonusLevelImage {
    MW_COMPONENT(FakeSuccessExtras, Component)
  public:
    void ShowNiceWords() override { ++niceWords; }
    void UseAlternativeSecondScreen(SecondScreen screen) override { screens.push_back(screen); }
    void SetIndex(int index) override { indices.push_back(index); }
    int niceWords = 0;
    std::vector<SecondScreen> screens;
    std::vector<int> indices;
};

class RulesTest : public LevelTest {
  protected:
    // Steps until the game clock has advanced by `gameSeconds`.
    void StepGame(double gameSeconds) {
        // The end time is fixed before the loop, so a change of time scale on the way alters the
        // number of steps but not the game time covered.
        const double until = engine->GetClocks().now + gameSeconds;
        while (engine->GetClocks().now < until) Step(1);
    }
    // Puts a marble of the stop's colour (or `color`) in the stop.
    Marble& Fill(MarbleStop& stop, std::optional<MColors> color = std::nullopt) {
        Marble& m = AddMarble(color.value_or(stop.Color()), stop.GetTransform().Position());
        // The stop is told directly which marble it holds, so no launch or landing has to be
        // simulated. The marble is kinematic and stays at the stop's position.
        stop.SetHeldMarble(&m);
        return m;
    }
    // Picks the progression events with one status out of the analytics record, in the order they
    // were recorded. The entries are copies, so a list taken earlier does not grow when more
    // events arrive.
    std::vector<nlohmann::json> Progressions(ProgressionStatus status) {
        std::vector<nlohmann::json> out;
        for (auto& e : Recorded("analytics", "progression"))
            if (e["status"] == ToString(status)) out.push_back(e);
        return out;
    }
};

// One row of the score table: the launches made in total, not the extra ones, with the score and
// reward they must give.
struct ScoreCase {
    int launches;
    int score;
    int reward;
};

class ScoreTableTest : public RulesTest, public ::testing::WithParamInterface<ScoreCase> {};

// Four required stops: the score falls with the launches beyond four (3 <= extra < 4 still gives 1).
TEST_P(ScoreTableTest, ScoresTheLaunchesBeyondTheRequiredStops) {
    std::vector<MarbleStop*> stops;
    FakeSuccessExtras* extras = nullptr;
    Build([&] {
        for (int i = 0; i < 4; ++i) stops.push_back(&AddStop(MColors::Blue, true, static_cast<float>(i)));
        AddStop(MColors::Yellow, false, 9);  // not required: never holds the win back
        extras = &engine->CreateObject("Extras").AddComponent<FakeSuccessExtras>();
    });
    ChangeState(GameState::GAME);
    ASSERT_EQ(manager->RequiredSlots().size(), 4u);
    // The count is set before the stops are filled, because the next step wins the level and
    // scores it. With 6 launches for 4 required stops, 2 are extra, which gives score 2 and reward
    // 200.
    manager->SetMoveCount(GetParam().launches);
    for (MarbleStop* s : stops) Fill(*s);
    Step(1);

    ASSERT_TRUE(manager->Succes());
    EXPECT_EQ(manager->Score(), GetParam().score);
    EXPECT_EQ(manager->Reward(), GetParam().reward);
    EXPECT_EQ(engine->Prefs().GetInt("Highscore", 0), GetParam().score);
    // Only the top score shows the nice words, and only once.
    EXPECT_EQ(extras->niceWords, GetParam().score == 3 ? 1 : 0);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

// The rows have 0, 2, 3 and 4 extra launches. The reward is 100 for each point of score, while a
// score of 0 still pays 50.
INSTANTIATE_TEST_SUITE_P(FourRequiredStops, ScoreTableTest,
                         ::testing::Values(ScoreCase{4, 3, 300}, ScoreCase{6, 2, 200}, ScoreCase{7, 1, 100},
                                           ScoreCase{8, 0, 50}));

TEST_F(RulesTest, TheWinNeedsEveryRequiredStopHoldingItsOwnColour) {
    MarbleStop *blue = nullptr, *yellow = nullptr;
    Build([&] {
        blue = &AddStop(MColors::Blue, true, 0);
        yellow = &AddStop(MColors::Yellow, true, 2);
    });
    ChangeState(GameState::GAME);
    Fill(*blue);
    // A blue marble in the yellow stop: the stop is occupied, but its colour is not completed.
    Marble& wrong = Fill(*yellow, MColors::Blue);
    // Several steps are run so that a win arriving a little late would be noticed too.
    Step(3);
    EXPECT_FALSE(manager->Succes());
    EXPECT_FALSE(manager->IsColorCompleted(MColors::Yellow));
    EXPECT_TRUE(manager->IsColorCompleted(MColors::Blue));

    // The wrong marble is removed at once, so only the yellow one is at the stop when the next
    // step checks for the win.
    engine->DestroyImmediate(wrong.Owner());
    Fill(*yellow);
    Step(1);
    EXPECT_TRUE(manager->Succes());
}

TEST_F(RulesTest, ALevelWithoutRequiredStopsIsWonOnTheFirstStepOfPlay) {
    Build([&] { AddStop(MColors::Blue, false); });
    Step(5);
    EXPECT_FALSE(manager->Succes()) << "nothing is won before GAME";

    ChangeState(GameState::GAME);
    // Entering GAME does not win by itself; the check is made in the step that follows.
    EXPECT_FALSE(manager->Succes());
    Step(1);
    ASSERT_TRUE(manager->Succes());
    // With no required stops and no launches there are no extra launches, so the score is the full
    // 3.
    EXPECT_EQ(manager->Score(), 3);
    EXPECT_EQ(CurrentState(), GameState::GAME) << "SUCCESS waits for EndSucces";

    StepGame(0.55);
    EXPECT_EQ(CurrentState(), GameState::SUCCESS);
    Step(2);  // the publisher SDK's callback runs the template's success: the level advances
    // LEVEL_ID counts from zero and moves from 0 to 1, while analytics names the level just won by
    // its number from one, Level_1.
    EXPECT_EQ(engine->Prefs().GetInt("LEVEL_ID", 0), 1);
    ASSERT_EQ(Progressions(ProgressionStatus::Complete).size(), 1u);
    EXPECT_EQ(Progressions(ProgressionStatus::Complete)[0]["progression02"], "Level_1");
}

// Walks through one whole loss: the marker is shown, waits 2 s, is taken away and reset, and only
// then can another loss count. Lose is called again in each phase to show that the view's state,
// not a fixed delay, blocks repeats.
TEST_F(RulesTest, ASecondLossDuringTheLossDisplayChangesNothing) {
    Build([&] { AddStop(MColors::Blue, true); });
    ChangeState(GameState::GAME);
    manager->Lose();
    EXPECT_TRUE(view->IsOnLoose()) << "launches stop at once";
    manager->Lose();
    const auto fails = Progressions(ProgressionStatus::Fail);
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_EQ(fails[0]["progression01"], "world1");
    EXPECT_EQ(fails[0]["progression02"], "0") << "the zero-based counter, without prefix";

    // 1.9 s is just short of the 2 s wait, and the further 0.2 s brings the total to 2.1 s, just
    // past it.
    StepGame(1.9);
    EXPECT_FALSE(view->IsInvoking("RemoveLoose")) << "the loss display waits 2 s";
    StepGame(0.2);
    EXPECT_TRUE(view->IsInvoking("RemoveLoose"));
    // The marker is already being removed, but the loss display is not over, so this call is
    // ignored as well.
    manager->Lose();
    EXPECT_EQ(Progressions(ProgressionStatus::Fail).size(), 1u);

    StepGame(1.0 + 0.6 + 0.05);  // _duration, then the marker's reset
    EXPECT_FALSE(view->IsOnLoose());
    manager->Lose();
    EXPECT_EQ(Progressions(ProgressionStatus::Fail).size(), 2u) << "play resumed: a new loss counts";
    EXPECT_EQ(CurrentState(), GameState::GAME) << "a loss never ends the level";
}

TEST_F(RulesTest, LossesWithoutAnInGameScreenAreNotRepeatedEveryStep) {
    // Has to be set before Build, which then creates no KVGameView and leaves `view` null. The
    // guard against repeated losses must therefore work without the view.
    withScreen = false;
    Build([&] { AddStop(MColors::Blue, true); });
    ChangeState(GameState::GAME);
    for (int i = 0; i < 10; ++i) manager->Lose();
    EXPECT_EQ(Progressions(ProgressionStatus::Fail).size(), 1u);
}

TEST_F(RulesTest, WithoutMarblesToLaunchTheLevelFailsAfterTheTimer) {
    Build([&] { AddStop(MColors::Blue, true); });
    ChangeState(GameState::GAME);
    // Set on the first physics step, for 10 x the time scale then (1.5), and not set again.
    while (!manager->IsInvoking("SpecialEnd")) Step(1);
    // 10 x 1.5 gives 15 game seconds, counted from the step on which the timer was seen to be set.
    const double due = engine->GetClocks().now + 15;
    StepGame(14.8);
    EXPECT_EQ(CurrentState(), GameState::GAME);
    // 14.8 + 0.4 = 15.2 s, just past the due time. The tolerance below leaves room for steps that
    // do not end exactly on it.
    StepGame(0.4);
    EXPECT_EQ(CurrentState(), GameState::FAILURE);
    EXPECT_NEAR(engine->GetClocks().now, due, 0.5);
    Step(2);
    ASSERT_EQ(Progressions(ProgressionStatus::Fail).size(), 1u);
    // The end of the level is reported under the prefixed number from one, unlike a loss during
    // play, which reports the bare counter from zero.
    EXPECT_EQ(Progressions(ProgressionStatus::Fail)[0]["progression02"], "Level_1");
    EXPECT_EQ(engine->Prefs().GetInt("LEVEL_ID", 0), 0) << "a failed level is not advanced";
}

TEST_F(RulesTest, ThePaceFollowsTheStateAndTheMoves) {
    FakeSettings* settings = nullptr;
    Build([&] {
        AddStop(MColors::Blue, true);
        settings = &engine->CreateObject("Settings").AddComponent<FakeSettings>();
    });
    // 0.7 differs from the base pace of 1.5, so a manager that set the pace in the menu would be
    // noticed.
    Time::SetTimeScale(0.7f);
    Step(3);
    EXPECT_FLOAT_EQ(Scale(), 0.7f) << "MAIN_MENU leaves the time scale alone";

    ChangeState(GameState::GAME);
    EXPECT_FLOAT_EQ(Scale(), 1.5f);
    EXPECT_EQ(Gravity(), glm::vec3(0, -10, 0));
    for (int i = 0; i < 5; ++i) manager->CountPlayerMove();
    EXPECT_EQ(manager->MoveCount(), 5);
    // Five moves add 5 x 0.5 to 1.5, which would be 4.0 without the limit.
    EXPECT_FLOAT_EQ(Scale(), 3.0f) << "clamped to MaxTimeScale";
    // From -10 the pull goes to -20, -25, -27.5, -28.75 and -29.375, which is -30 + 20 / 32. It
    // gets closer to the maximum with each move without passing it.
    EXPECT_NEAR(Gravity().y, -30 + 20 / 32.0f, 1e-4) << "halfway to MaxGravity per move";

    settings->open = true;
    Step(10);
    EXPECT_FLOAT_EQ(Scale(), 3.0f) << "an open settings panel freezes the pace";
    settings->open = false;
    Step(1);
    // One step is enough to show that easing has resumed, but far too short to reach the base
    // pace.
    const float afterOne = Scale();
    EXPECT_LT(afterOne, 3.0f);
    EXPECT_GT(afterOne, 1.5f);
    // The pace eases back with a time constant of 1 / 0.35 game seconds (short of the failure timer,
    // which this level without spawners runs).
    StepGame(3);
    EXPECT_GT(Scale(), 1.5f);
    // After 3 s, exp(-0.35 x 3) or about 0.35 of the distance is left: 1.5 + 1.5 x 0.35 is about
    // 2.02. For gravity, -10 - 19.4 x 0.35 is about -16.8, inside the bounds below.
    EXPECT_LT(Scale(), 2.2f) << "back towards the base between moves";
    EXPECT_GT(Gravity().y, -18.0f);
    EXPECT_LT(Gravity().y, -10.0f);
    ASSERT_EQ(CurrentState(), GameState::GAME);

    // The move pushes the pace up just before the state changes, so 1.0 cannot be the result of
    // slow easing.
    manager->CountPlayerMove();
    state->ChangeGameState(GameState::FAILURE);
    Step(1);
    EXPECT_FLOAT_EQ(Scale(), 1.0f) << "FAILURE runs at normal speed, even right after a move";
    state->ChangeGameState(GameState::SUCCESS);
    // The scale is moved away from 1.0 by hand; otherwise the value left by FAILURE would satisfy
    // the check without SUCCESS setting anything.
    Time::SetTimeScale(2.5f);
    Step(1);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

// An offer is due when d + 1 or d + 4 is a multiple of the step. With step 5 the first rule gives
// 4, 9 and 14, and the second gives 1, 6 and 11.
TEST(BonusRhythmTest, WithStepFiveTheOfferComesAtOneFourSixNine) {
    std::set<int> due;
    for (int d = 0; d <= 15; ++d)
        if (KVGameManager::BonusOfferDue(d, 5)) due.insert(d);
    EXPECT_EQ(due, (std::set<int>{1, 4, 6, 9, 11, 14}));
    EXPECT_TRUE(KVGameManager::BonusOfferDue(0, 4)) << "at d = 0 only the d + 4 rule applies";
    EXPECT_FALSE(KVGameManager::BonusOfferDue(4, 0)) << "a step of 0 offers nothing (and divides nothing)";
}

class BonusOfferTest : public RulesTest {
  protected:
    // Wins the level with the given zero-based counter and stops once SUCCESS is reached, where
    // the offer has been decided. The preferences and bonus scenes are in place before Build, and
    // the level has no stops, so one step of play wins it. Tests set any other preferences before
    // calling this.
    void WinLevel(int storedLevel) {
        engine->Prefs().SetInt("LEVEL_ID", storedLevel);
        pipeline->BonusScenes = {BaseTemplate::SceneReference("scenes/bonus_a"),
                                 BaseTemplate::SceneReference("scenes/bonus_b")};
        Build([&] { extras = &engine->CreateObject("Extras").AddComponent<FakeSuccessExtras>(); });
        ChangeState(GameState::GAME);
        Step(1);
        ASSERT_TRUE(manager->Succes());
        StepGame(0.55);
        ASSERT_EQ(CurrentState(), GameState::SUCCESS);
    }
    FakeSuccessExtras* extras = nullptr;
};

TEST_F(BonusOfferTest, ADueWinOffersTheNextUnplayedBonusScene) {
    // The played mark is kept under the scene's path plus "_played". With bonus_a marked, the
    // offer has to skip to bonus_b, index 1.
    engine->Prefs().SetInt("scenes/bonus_a_played", 1);
    WinLevel(4);  // d = 4: 4 + 1 is a multiple of 5
    EXPECT_EQ(extras->indices, std::vector<int>{1});
    EXPECT_EQ(extras->screens, std::vector<SecondScreen>{SecondScreen::BonusLevel});
    // An offer that is made leaves the rhythm alone; the offset grows only when a due offer has to
    // be put off.
    EXPECT_EQ(engine->Prefs().GetInt("bonus_offset", 0), 0);
}

TEST_F(BonusOfferTest, AWinThatIsNotDueOffersNothing) {
    // With d = 2, d + 1 is 3 and d + 4 is 6, and neither is a multiple of 5.
    WinLevel(2);
    EXPECT_TRUE(extras->indices.empty());
    EXPECT_TRUE(extras->screens.empty());
}

TEST_F(BonusOfferTest, InCannonModeTheOfferMovesOnAndOneCannonLevelIsUsed) {
    engine->Prefs().SetInt("cannon_mode", 2);
    WinLevel(4);
    EXPECT_TRUE(extras->indices.empty());
    // The offset is subtracted from the level, so adding 1 keeps the offer due: at level 5, 5 - 1
    // gives d = 4 again.
    EXPECT_EQ(engine->Prefs().GetInt("bonus_offset", 0), 1);
    EXPECT_EQ(engine->Prefs().GetInt("cannon_mode", 0), 1);
}

// A damaged save can hold any offset; the offer arithmetic (level - offset, then + 1 and + 4) must not
// overflow, and moving the offer on (cannon mode here) must store a sane value.
struct OffsetCase {
    // The offset in the save before the win, and the one expected after it.
    int stored, after;
    // Whether the out-of-range line must be logged. It is compared in both directions, so a valid
    // offset that logs the line fails too.
    bool error;
};

class StoredOffsetTest : public BonusOfferTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(StoredOffsetTest, AnOffsetOutOfRangeIsClampedWithAnErrorLine) {
    const OffsetCase& c = GetParam();
    engine->Prefs().SetInt("cannon_mode", 2);
    engine->Prefs().SetInt("bonus_offset", c.stored);
    // Capturing starts before the level is built, so the line is caught whether it is written at
    // start-up or at the win.
    LogCapture log;
    WinLevel(4);
    // A negative offset counts as 0, so level 4 gives d = 4, which is due, and 1 is stored. The
    // largest int ends at c_MaxLevel itself, not one above it.
    EXPECT_EQ(engine->Prefs().GetInt("bonus_offset", 0), c.after);
    EXPECT_EQ(log.Contains("KVGameManager : the stored bonus offset " + std::to_string(c.stored) +
                           " is out of range"),
              c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, StoredOffsetTest,
    ::testing::Values(OffsetCase{3, 4, false},  // d = 1 is due: the offer moves on
                      OffsetCase{-5, 1, true}, OffsetCase{std::numeric_limits<int>::min(), 1, true},
                      OffsetCase{std::numeric_limits<int>::max(), BaseTemplate::c_MaxLevel, true}));

TEST_F(BonusOfferTest, WithGameProgressionOneTheLevelStartsAtOnceAndOffersNoBonus) {
    // The override is set and the SDK brought to ready before Build, because the level decides as
    // it starts whether to skip the menu.
    services().SetRemoteOverride("GameProgression", "1");
    services().SimulatedSdk().SetReadyDelay(0);
    services().PublisherSdk().Initialize();
    while (!services().PublisherSdk().IsReady()) Step(1);
    engine->Prefs().SetInt("LEVEL_ID", 4);
    Build([&] { extras = &engine->CreateObject("Extras").AddComponent<FakeSuccessExtras>(); });
    // The fixture's start state is MAIN_MENU and the test changes no state itself, so GAME here
    // comes from the level's own start.
    EXPECT_EQ(CurrentState(), GameState::GAME) << "no main menu";
    Step(1);
    StepGame(0.55);
    ASSERT_EQ(CurrentState(), GameState::SUCCESS);
    EXPECT_TRUE(extras->indices.empty()) << "d = 4 is due, but bonus levels are off";
    EXPECT_TRUE(extras->screens.empty());
}

TEST_F(RulesTest, StateChangesNotifyTheServicesWithTheLevelNumber) {
    // The stored counter 2 is the third level, so each service below must report 3 or Level_3.
    engine->Prefs().SetInt("LEVEL_ID", 2);
    Build([&] { AddStop(MColors::Blue, true); });
    ChangeState(GameState::GAME);
    const auto starts = Progressions(ProgressionStatus::Start);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["progression01"], "world1");
    EXPECT_EQ(starts[0]["progression02"], "Level_3");
    const auto sdk = Recorded("publisher", "level_started");
    ASSERT_EQ(sdk.size(), 1u);
    EXPECT_EQ(sdk[0]["level"], 3);
    std::vector<nlohmann::json> second;
    // The recorder can hold other custom events as well, so only those named Level_Start are
    // counted.
    for (auto& e : Recorded("second_analytics", "custom"))
        if (e["name"] == "Level_Start") second.push_back(e);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]["properties"], (nlohmann::json{{"Level_Number", 3}, {"world", "world1"}}));
    // Showing the screen may take time, so a fade still in progress counts as shown.
    EXPECT_TRUE(view->IsDisplayed() || view->IsFading()) << "the in-game screen is shown";
}

}  // namespace
}  // namespace mw::test
