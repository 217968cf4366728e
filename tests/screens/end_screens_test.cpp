// The shipped success and failure screens and the coin counter in a small level scene: the groups'
// order and delays, the skip control, the continue rules, the reward stored exactly once whichever
// way the player leaves, the fortune wheel, and the failure screen's early presses.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/framework_registry.h"
#include "framework/game_manager/game_manager.h"
#include "framework/roles/ad_roles.h"
#include "framework/state/global_state_manager.h"
#include "framework/tools/game_state_control_panel.h"
#include "platform/core/type_registry_impl.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/event_recorder.h"
#include "platform/services/services.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_types.h"
#include "screens/failure/customizable_failure_view.h"
#include "screens/rewards/currency_panel.h"
#include "screens/screens_registry.h"
#include "screens/success/fortune_wheel.h"
#include "screens/success/kv_succes_view.h"
#include "screens/success/puzzle_succes_view.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

using namespace BaseTemplate;
using nlohmann::json;

// Rewarded videos and interstitials answered by the test.
class FakeAds : public Component, public IRewardedAds, public IInterstitialAds {
    MW_COMPONENT(FakeAds, Component)
  public:
    // Records the source even when it refuses. An accepted video holds its callback and counts as
    // playing until the test calls FinishRV.
    bool ShowRV(AdCallback cb, std::string_view source) override {
        lastSource = std::string(source);
        if (!rvAvailable) return false;
        pendingRV = std::move(cb);
        playing = true;
        return true;
    }
    bool IsRVAvailable() const override { return rvAvailable; }
    bool IsPlayingAd() const override { return playing; }
    // Counts refused requests too, so a test can tell "asked and refused" from "never asked". It
    // leaves `playing` alone; the test answers by calling pendingIS itself.
    bool ShowIS(AdCallback cb, std::string_view source) override {
        ++isRequests;
        if (!isAvailable) return false;
        pendingIS = std::move(cb);
        return true;
    }
    void FinishRV(bool success) {
        // Cleared before the callback runs, because the screens ignore a continue press while an
        // ad plays and the callback may lead to one.
        playing = false;
        // The callback is moved into a local first, so it can request another video without
        // overwriting the function being run. An empty callback is skipped.
        if (auto cb = std::move(pendingRV)) cb(success);
    }

    bool rvAvailable = true;
    // Refused by default, so a continue press goes on at once unless a test sets this.
    bool isAvailable = false;
    bool playing = false;
    int isRequests = 0;
    std::string lastSource;
    AdCallback pendingRV, pendingIS;
};

class EndScreensTest : public EngineTest {
  protected:
    // Builds an asset folder from the shipped prefabs and sprites plus two small data assets. The
    // types are registered here, before any Load, because the scene and the assets name their
    // components by type string.
    EndScreensTest() {
        Log::SetConsoleEnabled(false);
        RegisterUiTypes();
        RegisterFrameworkTypes();
        RegisterScreenTypes();
        RegisterTypes<FakeAds>();
        const std::filesystem::path shipped(MW_ASSET_ROOT);
        for (const char* p :
             {"prefabs/ui/success_screen.prefab.json", "prefabs/ui/failure_screen.prefab.json",
              "prefabs/ui/currency_panel.prefab.json"}) {
            // copy_file does not create missing folders, so the parent has to exist first.
            std::filesystem::create_directories((assets.Path() / p).parent_path());
            std::filesystem::copy_file(shipped / p, assets.Path() / p);
        }
        std::filesystem::create_directories(assets.Path() / "resources/sprites");
        // Without the recursive option this copies the files directly inside the folder but does
        // not descend into subfolders.
        std::filesystem::copy(shipped / "resources/sprites/end", assets.Path() / "resources/sprites/end");
        assets.WriteJson("data/vars.asset.json", {{"type", "KVLevelVariable"}});
        assets.WriteJson("data/pipeline.asset.json",
                         {{"type", "LevelPipelineScriptable"}, {"ReloadSameScene", true}});
        engine->SceneLoaded.Subscribe([this](Scene&) { ++loads; });
    }

    // `successScreen`: the canvas child that holds the success screen (the shipped one by default).
    void Load(int level = 7,
              json successScreen = {{"prefab", "prefabs/ui/success_screen"}, {"name", "Success"}}) {
        // Stored before the scene loads, so the level manager and the screens start from this
        // level.
        engine->Prefs().SetInt("LEVEL_ID", level);
        json scene = {{"objects",
                       {{{"name", "Managers"},
                         {"components",
                          {{{"type", "GlobalStateManager"}},
                           {{"type", "KVLevelManager"},
                            {"m_LevelingVariables", {{"asset", "data/vars"}}},
                            {"ABPipelines", {{{"asset", "data/pipeline"}}}}},
                           {{"type", "UIManager"}},
                           {{"type", "GameManager"}, {"m_UsingVirtualCamera", false}},
                           {{"type", "FakeAds"}},
                           {{"type", "GameStateControlPanel"}}}}},
                        {{"name", "Canvas"},
                         {"transform", {{"type", "RectTransform"}}},
                         {"components", {{{"type", "Canvas"}, {"ReferenceResolution", {1080, 1920}}}}},
                         {"children",
                          {successScreen,
                           {{"prefab", "prefabs/ui/failure_screen"}, {"name", "Failure"}},
                           {{"prefab", "prefabs/ui/currency_panel"}, {"name", "CurrencyPanel"}}}}}}}};
        // Written anew on each call, since the success screen can differ from one test to another.
        assets.WriteJson("scenes/level.scene.json", scene);
        engine->LoadScene("scenes/level");
        Step(1);
        // The fixture's own load also raises SceneLoaded. Resetting after it makes `loads == 1`
        // mean that the screen under test caused exactly one reload.
        loads = 0;
    }

    // These helpers look their object up on each call, so after another Load they give the one in
    // the new scene; a reference kept from before must not be used.
    KVSuccesView& Success() { return *KVSuccesView::Instance(); }
    CustomizableFailureView& Failure() {
        return *dynamic_cast<CustomizableFailureView*>(FailureView::Instance());
    }
    FakeAds& Ads() { return *engine->FindAny<FakeAds>(); }
    GameManager& Gm() { return *GameManager::Instance(); }
    int Coins() { return engine->Prefs().GetInt("Currency", 0); }

    // The designer's delays back at the component's defaults, so the timings read as documented.
    void DefaultTimings() {
        // Each delay counts from the start of the group shown before it, so with 2 s everywhere
        // the shown groups start at 2, 4, 6 and 8 s. A fade of 0.5 s is over well before the next
        // group begins.
        KVSuccesView& v = Success();
        v._scoreGroupDelayBefore = v._messageGroupDelayBefore = v._RewardGroupDelayBefore = 2;
        v._continueGroupDelayBefore = v._RVGroupDelayBefore = 2;
        v._scoreGroupApparitionDuration = v._messageGroupApparitionDuration = 0.5f;
        v._RewardGroupApparitionDuration = v._continueGroupApparitionDuration = v._RVGroupApparitionDuration =
            0.5f;
        v._delayedRV_Delay = 0.5f;
    }

    // Brings the game to the success screen through the GAME state. Score and reward are set
    // between the two state changes, so they are in place when SUCCESS shows the screen, and
    // shownAt is taken right after as the zero point for StepTo.
    void Win(int score, int reward) {
        GlobalStateManager::Instance()->ChangeGameState(GameState::GAME);
        Step(1);
        Gm().SetScore(score);
        Gm().SetReward(reward);
        GlobalStateManager::Instance()->ChangeGameState(GameState::SUCCESS);
        shownAt = engine->GetClocks().now;
    }
    // Takes a time measured from shownAt, not a further wait: StepTo(7.0) followed by StepTo(7.6)
    // advances 0.6 s. A time already passed steps nothing.
    void StepTo(double sinceShown) {
        while (engine->GetClocks().now < shownAt + sinceShown - 1e-9) Step(1);
    }
    // Returns -1 for a missing group or one inactive in the hierarchy, which keeps "not there"
    // apart from "there but transparent". A check for at most 0 accepts both.
    static float Alpha(const Ref<UIGroup>& g) {
        const UIGroup* group = g.Get();
        return group && group->Owner().ActiveInHierarchy() ? group->Alpha() : -1.0f;
    }

    int loads = 0;
    double shownAt = 0;
};

struct GroupRow {
    const char* name;
    bool score, message, reward, wheel, rv;
    // Start of each group's fade in seconds after the screen shows; -1: the group is not shown.
    double scoreAt, messageAt, rewardAt, continueAt, rvAt;
};

TEST_F(EndScreensTest, GroupsFadeInOneAfterAnotherByTheShowSwitches) {
    // A group that is switched off takes no time: without the score, the message moves from 4 s to
    // 2 s and the rest follow. The video group takes the continue button's place at 8 s, and with
    // the wheel neither is expected.
    const GroupRow rows[] = {
        {"all", true, true, true, false, false, 2, 4, 6, 8, -1},
        {"no score", false, true, true, false, false, -1, 2, 4, 6, -1},
        {"reward only", false, false, true, false, false, -1, -1, 2, 4, -1},
        {"video group", true, true, true, false, true, 2, 4, 6, -1, 8},
        {"wheel ends the screen", true, false, true, true, false, 2, -1, 4, -1, -1},
    };
    for (const GroupRow& r : rows) {
        SCOPED_TRACE(r.name);
        Load();
        DefaultTimings();
        KVSuccesView& v = Success();
        // The argument order differs from the fields of GroupRow: message comes before score here.
        v.ChangeShowVariables(r.message, r.score, r.reward, r.rv, ScoreType::Stars);
        v._showFortuneWheel = r.wheel;
        Win(3, 300);
        const std::pair<const Ref<UIGroup>*, double> groups[] = {{&v._scoreGroup, r.scoreAt},
                                                                 {&v._messageGroup, r.messageAt},
                                                                 {&v._RewardGroup, r.rewardAt},
                                                                 {&v._continueButtonGroup, r.continueAt},
                                                                 {&v._RVGroup, r.rvAt}};
        StepTo(0.1);
        for (auto& [g, at] : groups) {
            if (at < 0) EXPECT_LE(Alpha(*g), 0.0f) << "an unused group stays out of sight";
        }
        // t takes 1.9, 3.9, 5.9 and 7.9, each 0.1 s before a possible start. A group due at 2 s
        // must still be at 0 at 1.9 s and at 1 by 2.6 s, after its 0.5 s fade. The comparison with
        // 0.01 only absorbs floating-point error in matching a group to its slot.
        for (double t = 1.9; t < 9; t += 2) {
            StepTo(t);
            for (auto& [g, at] : groups)
                if (at >= 0 && std::abs(at - (t + 0.1)) < 0.01) EXPECT_EQ(Alpha(*g), 0.0f) << "before " << at;
            StepTo(t + 0.7);
            for (auto& [g, at] : groups)
                if (at >= 0 && std::abs(at - (t + 0.1)) < 0.01)
                    EXPECT_FLOAT_EQ(Alpha(*g), 1.0f) << "after " << at;
        }
        // The late group follows the video group by _delayedRV_Delay: 8 + 0.5 = 8.5 s. At 8.6 s it
        // is 0.1 s into a 0.5 s fade, hence alpha 0.2, and by 9.1 s it is complete.
        if (r.rv) {
            // The loop stopped at 8.6 s: the late group started at 8.5 s.
            EXPECT_NEAR(Alpha(v._delayedRVGroup), 0.2f, 0.05f);
            StepTo(9.1);
            EXPECT_FLOAT_EQ(Alpha(v._delayedRVGroup), 1.0f);
        }
        if (r.wheel)
            EXPECT_FALSE(v._skipAnimationsCollider->ActiveSelf()) << "the wheel's buttons end the screen";
    }
}

TEST_F(EndScreensTest, SkipShowsEveryKeptGroupAtOnceButTheRewardKeepsItsSchedule) {
    Load();
    DefaultTimings();
    KVSuccesView& v = Success();
    v.ChangeShowVariables(true, true, true, false, ScoreType::Stars);
    v._showFortuneWheel = false;
    // Coins are kept in the preferences, so the test compares with the amount before the win and
    // does not assume zero.
    const int before = Coins();
    Win(2, 200);
    // Two frames in, long before the first group is due at 2 s, so full alpha below can only come
    // from the skip.
    Step(2);
    v.CompleteShowTweens();
    Step(1);
    EXPECT_FALSE(v._skipAnimationsCollider->ActiveSelf());
    for (const Ref<UIGroup>* g : {&v._scoreGroup, &v._messageGroup, &v._RewardGroup, &v._continueButtonGroup})
        EXPECT_FLOAT_EQ(Alpha(*g), 1.0f);
    // The reward group is visible, but its number has not started counting; the count waits for
    // the time it would have had without the skip, 2 + 2 + 2 = 6 s.
    EXPECT_EQ(v.ShownReward(), 0);
    StepTo(7.0);
    EXPECT_EQ(v.ShownReward(), 200) << "counted up from 6 s";
    // The coins are checked later than the number because they are stored only after the count,
    // once the reward has been credited.
    StepTo(7.6);
    EXPECT_EQ(Coins(), before + 200);
    EXPECT_EQ(v.StarsShown(), 2);
}

TEST_F(EndScreensTest, ContinueRules) {
    Load(7);
    KVSuccesView& v = Success();
    v.ChangeShowVariables(false, false, false, false, ScoreType::Stars);
    Win(3, 0);
    StepTo(1);
    // Set directly, without a video request, so there is no callback that could continue the
    // screen later.
    Ads().playing = true;
    v.OnContinueButton();
    Step(2);
    EXPECT_EQ(loads, 0) << "ignored while an ad plays";
    Ads().playing = false;

    // Refused interstitial: continue at once; the second press within 0.3 s is ignored.
    Ads().isAvailable = false;
    v.OnContinueButton();
    // Exactly one request also proves that the press made while the ad was playing did not ask for
    // an interstitial.
    EXPECT_EQ(Ads().isRequests, 1);
    Step(2);
    EXPECT_EQ(loads, 1);

    // Started interstitial: continue from its callback.
    Load(8);
    Success().ChangeShowVariables(false, false, false, false, ScoreType::Stars);
    Win(3, 0);
    StepTo(1);
    Ads().isAvailable = true;
    // A stale 1 is put here to show that continuing resets the flag. The read below uses -1 as
    // default, so a missing key would not pass for 0.
    engine->Prefs().SetInt("On_Retry", 1);
    Success().OnContinueButton();
    Step(2);
    EXPECT_EQ(loads, 0) << "waits for the interstitial";
    // Until this call the press has only left a callback behind; running it is what lets the
    // screen reload the level.
    Ads().pendingIS(true);
    Step(2);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(engine->Prefs().GetInt("On_Retry", -1), 0);

    // At the (already advanced) stored levels 3 and 20 no interstitial is asked for.
    for (int level : {3, 20}) {
        // Winning advances the stored level before the press, so level 2 is loaded to press at 3,
        // and 19 to press at 20.
        Load(level - 1);
        Success().ChangeShowVariables(false, false, false, false, ScoreType::Stars);
        Win(3, 0);
        StepTo(1);
        // Read just before the press, so the check depends only on what this press asks for.
        const int requests = Ads().isRequests;
        Success().OnContinueButton();
        EXPECT_EQ(Ads().isRequests, requests) << level;
    }
}

TEST_F(EndScreensTest, TheRewardIsStoredExactlyOnceWhicheverWayThePlayerLeaves) {
    struct Path {
        const char* name;
        bool wheel;
        std::function<void(KVSuccesView&)> leave;
        // 1 expects the plain reward of 200 on top of the starting coins; any other value makes
        // the check use the wheel's reward_multiplicated.
        int multiplierOrOne;  // reward times this is stored
    };
    const Path paths[] = {
        {"continue after the count", false,
         [this](KVSuccesView& v) {
             StepTo(6);
             v.OnContinueButton();
         },
         1},
        {"skip and continue before the count", false,
         [this](KVSuccesView& v) {
             // Skip and continue come in the same frame, before the reward has begun to count, so
             // leaving has to store it.
             Step(2);
             v.CompleteShowTweens();
             v.OnContinueButton();
         },
         1},
        {"scene load during the flight", false,
         [this](KVSuccesView& v) {
             // The designer's delays are kept in this test, so the reward group's start is summed
             // from the component. A further 0.95 s lands while the coins are in flight.
             StepTo(v._RewardGroupDelayBefore + v._scoreGroupDelayBefore + v._messageGroupDelayBefore + 0.95);
             // Makes sure the load interrupts an uncredited reward. A failing ASSERT returns from
             // this lambda only, so the checks after it still run.
             ASSERT_FALSE(v.RewardCredited());
             engine->LoadScene("scenes/level");
         },
         1},
        {"wheel regular claim", true,
         [this](KVSuccesView& v) {
             StepTo(5);
             v._fortuneWheel->ButtonClicked(false);
         },
         1},
        {"wheel regular claim pressed twice during the flight", true,
         [this](KVSuccesView& v) {
             StepTo(5);
             v._fortuneWheel->ButtonClicked(false);
             Step(1);
             // The second press comes one frame after the first, while the first claim is still
             // being paid out; it must not add another 200.
             v._fortuneWheel->ButtonClicked(false);
         },
         1},
        {"wheel video claim", true,
         [this](KVSuccesView& v) {
             StepTo(5);
             v._fortuneWheel->ButtonClicked(true);
             // The video stays open for a few frames before it succeeds, so the claim is paid from
             // the callback and not from the press.
             Step(3);
             Ads().FinishRV(true);
         },
         0},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        Load();
        KVSuccesView& v = Success();
        v._showFortuneWheel = p.wheel;
        // Set after each Load, so no path inherits coins from the one before it.
        engine->Prefs().SetInt("Currency", 1000);
        Win(2, 200);
        p.leave(v);
        int multiplied = 0;
        // Taken right after leaving and before the long wait below, because a finished claim
        // reloads the scene and the wheel goes with it.
        if (RV_FortuneWheel* w = v._fortuneWheel.Get()) multiplied = w->reward_multiplicated;
        const int expected = 1000 + (p.multiplierOrOne == 1 ? 200 : multiplied);
        // Late enough for each path's count, flight and reload to be over, so a reward stored
        // twice would show up as well.
        StepTo(12);
        EXPECT_EQ(Coins(), expected);
        // Without this, a wheel amount of 0 would make the video path pass with nothing stored.
        EXPECT_GT(expected, 1000);
    }
}

TEST_F(EndScreensTest, TheWheelSectorFollowsTheNeedleAngleAtTheSectorEdges) {
    // The cases fit these ranges, each including its upper edge: sector 2 is above -24 up to 36,
    // sector 3 above -68 up to -24, sector 4 at -68 and below, sector 1 above 36. Angles from 200
    // on behave as angle - 360: 336 reads as -24 and gives 3, 292 reads as -68 and gives 4, and
    // 200 reads as -160 and gives 4.
    const std::pair<float, int> cases[] = {{36.01f, 1}, {36, 2},      {85, 1},  {199, 1}, {200, 4},
                                           {-0.5f, 2},  {-23.99f, 2}, {-24, 3}, {-68, 4}, {-67.99f, 3},
                                           {-85, 4},    {40, 1},      {-70, 4}, {336, 3}, {336.01f, 2},
                                           {292, 4},    {292.01f, 3}};
    for (auto [angle, sector] : cases) EXPECT_EQ(RV_FortuneWheel::SectorFor(angle), sector) << angle;
}

TEST_F(EndScreensTest, TheWheelVideoClaimMultipliesAndAFailedVideoLeavesTheScreenUsable) {
    Load();
    KVSuccesView& v = Success();
    v._showFortuneWheel = true;
    // Starting from zero, the final coin count must equal the offered amount exactly.
    engine->Prefs().SetInt("Currency", 0);
    Win(2, 200);
    StepTo(1.5);
    RV_FortuneWheel& wheel = *v._fortuneWheel;
    EXPECT_FALSE(wheel.RegularButtonShown()) << "the regular claim waits 2 s";
    EXPECT_TRUE(wheel.Sweeping());

    // A refused video must leave the wheel as it was, still sweeping and ready for another press.
    Ads().rvAvailable = false;
    wheel.ButtonClicked(true);
    EXPECT_TRUE(wheel.Sweeping()) << "no video: nothing pending";
    EXPECT_FALSE(wheel.IsButtonClicked());

    Ads().rvAvailable = true;
    wheel.ButtonClicked(true);
    EXPECT_EQ(Ads().lastSource, "WinScreenFortuneWheel");
    EXPECT_FALSE(wheel.Sweeping());
    // Kept from the first accepted press, when the needle stopped. The retry after the failed
    // video has to pay this same amount and not a new draw.
    const int offered = wheel.reward_multiplicated;
    EXPECT_EQ(offered, 200 * wheel.Multiplier(wheel.CurrentSector()));
    Ads().FinishRV(false);
    Step(5);
    EXPECT_FALSE(wheel.IsButtonClicked()) << "the buttons work again";
    EXPECT_EQ(wheel.reward_multiplicated, offered) << "the needle stays stopped";

    wheel.ButtonClicked(true);
    Ads().FinishRV(true);
    StepTo(6);
    EXPECT_EQ(Coins(), offered);
    EXPECT_EQ(loads, 1) << "the claim continued the screen";
}

TEST_F(EndScreensTest, FailurePressesBeforeTheHeaderIsVisibleAreIgnored) {
    Load(4);
    CustomizableFailureView& f = Failure();
    // The header starts at 2 s and is fully visible at 2.5 s. The presses at 0.6 s and at 2.3 s,
    // when it is only partly faded in, must do nothing; the one at 2.6 s reloads the level.
    f._headerGroupDelayBefore = 2;
    f._headerGroupApparitionDuration = 0.5f;
    GlobalStateManager::Instance()->ChangeGameState(GameState::GAME);
    Step(1);
    GlobalStateManager::Instance()->ChangeGameState(GameState::FAILURE);
    shownAt = engine->GetClocks().now;
    StepTo(0.6);
    EXPECT_FLOAT_EQ(Alpha(f._continueButtonGroup), 1.0f) << "the continue button shows at once";
    f.OnContinueButton();
    StepTo(2.3);
    f.OnContinueButton();
    Step(2);
    EXPECT_EQ(loads, 0);
    // The stored level is 4 and the label shows the number after it.
    EXPECT_EQ(f._levelLabel->Text(), "LEVEL 5 FAILED");
    StepTo(2.6);
    f.OnContinueButton();
    Step(2);
    EXPECT_EQ(loads, 1);
}

TEST_F(EndScreensTest, ThePlainSuccessScreenPicksByLevelPulsesNineTimesAndWaitsForItsPanel) {
    auto label = [](const char* name) {
        return json{{"name", name},
                    {"transform", {{"type", "RectTransform"}}},
                    {"components", {{{"type", "Label"}}}}};
    };
    auto emoji = [](const char* name) {
        return json{{"name", name},
                    {"transform", {{"type", "RectTransform"}}},
                    {"components", {{{"type", "Image"}}}}};
    };
    // A minimal screen built in place of the shipped prefab. The references are scene paths, so
    // the object has to be called "Success" under "Canvas", and the children must keep the names
    // used in them.
    json screen = {{"name", "Success"},
                   {"transform", {{"type", "RectTransform"}}},
                   {"components",
                    {{{"type", "PuzzleSuccesView"},
                      {"_levelCompletedLabel", {{"ref", "Canvas/Success/Title"}, {"component", "Label"}}},
                      {"_niceWordLabel", {{"ref", "Canvas/Success/Word"}, {"component", "Label"}}},
                      {"_delayedCanvas", {{"ref", "Canvas/Success/Panel"}, {"component", "UIGroup"}}},
                      {"_emojis",
                       {{{"ref", "Canvas/Success/Smile"}, {"component", "Image"}},
                        {{"ref", "Canvas/Success/Grin"}, {"component", "Image"}}}}}}},
                   {"children",
                    {label("Title"),
                     label("Word"),
                     emoji("Smile"),
                     emoji("Grin"),
                     {{"name", "Panel"},
                      {"transform", {{"type", "RectTransform"}}},
                      {"components", {{{"type", "UIGroup"}}}}}}}};
    Load(7, screen);
    auto* v = dynamic_cast<PuzzleSuccesView*>(SuccessView::Instance());
    ASSERT_NE(v, nullptr);
    // The recorder may already hold entries from loading, so only the difference is checked.
    const size_t pulsesBefore = engine->GetModule<Services>().FindRecorder("haptics")->Entries().size();
    Win(3, 0);
    StepTo(0.5);
    const int level = Gm().CurrentLevel();
    EXPECT_EQ(v->_levelCompletedLabel->Text(), "LEVEL " + std::to_string(level) + " COMPLETED");
    // Word and emoji both follow the parity of the level: even gives GROOVY and the first emoji,
    // odd gives NICE! and the second.
    EXPECT_EQ(v->_niceWordLabel->Text(), level % 2 == 0 ? "GROOVY" : "NICE!");
    EXPECT_EQ(v->_emojis[0]->Owner().ActiveSelf(), level % 2 == 0);
    EXPECT_EQ(v->_emojis[1]->Owner().ActiveSelf(), level % 2 == 1);
    EXPECT_EQ(engine->GetModule<Services>().FindRecorder("haptics")->Entries().size() - pulsesBefore, 1u + 9u)
        << "the success pulse, then nine light ones";

    // The two presses bracket the end of the panel's fade: refused at 2.3 s, accepted at 2.6 s.
    StepTo(2.3);
    v->OnContinueButton();
    Step(2);
    EXPECT_EQ(loads, 0) << "the panel is still fading in";
    StepTo(2.6);
    v->OnContinueButton();
    Step(2);
    EXPECT_EQ(loads, 1);
}

TEST_F(EndScreensTest, TheCounterStepsTowardsTheStoredCoins) {
    struct Row {
        int start, credit, step;
    };
    // The step is a twentieth of the change and at least 1: 300 / 20 = 15, 200 / 20 = 10, while 10
    // / 20 would be below 1 and becomes 1. A negative credit counts down, so 500 first shows 490.
    for (Row r : {Row{0, 300, 15}, Row{0, 10, 1}, Row{500, -200, 10}}) {
        SCOPED_TRACE(r.credit);
        Load();
        engine->Prefs().SetInt("Currency", r.start);
        // The stored and the displayed amounts start equal, so the counter is at rest until the
        // credit arrives.
        Gm().SetDisplayedCurrency(r.start);
        Step(2);
        CurrencyPanel::AddCoins(r.credit);
        Step(1);
        CurrencyPanel* panel = CurrencyPanel::Find();
        EXPECT_EQ(panel->AmountPerInterval(), r.step);
        EXPECT_EQ(panel->ShownValue(), r.start + (r.credit > 0 ? r.step : -r.step))
            << "the first step at once";
        StepSeconds(1.2);
        EXPECT_EQ(panel->ShownValue(), r.start + r.credit);
        EXPECT_FALSE(panel->Updating());
    }
}

TEST_F(EndScreensTest, TheDeveloperControlsEndTheLevelWithTheChosenContent) {
    Load();
    GlobalStateManager::Instance()->ChangeGameState(GameState::GAME);
    Step(1);
    engine->FindAny<GameStateControlPanel>()->WinStarReward();
    // Win() is bypassed here, so the zero point for StepTo has to be set by hand.
    shownAt = engine->GetClocks().now;
    EXPECT_EQ(GlobalStateManager::Instance()->CurrentGameState, GameState::SUCCESS);
    StepTo(4);
    EXPECT_EQ(Success().StarsShown(), 3);
    EXPECT_EQ(Success()._fortuneWheel->reward, 300);

    Load();
    GlobalStateManager::Instance()->ChangeGameState(GameState::GAME);
    Step(1);
    // The control picks the groups as well as the score, so the test also checks that the reward
    // and video groups are switched off.
    engine->FindAny<GameStateControlPanel>()->FailScore();
    EXPECT_TRUE(Failure()._showHeaderGroup && Failure()._showScoreGroup);
    EXPECT_FALSE(Failure()._showRewardGroup || Failure()._showRVGroup);
    EXPECT_EQ(Gm().Score(), 100);

    // The height is a fiftieth of the value passed in: 2400 / 50 = 48. Text takes a frame time in
    // seconds and shows it as a rate.
    EXPECT_EQ(FPSTracker::LabelHeight(2400), 48);
    EXPECT_EQ(FPSTracker::Text(1.0f / 60), "60 fps");
}

}  // namespace
}  // namespace mw::test
