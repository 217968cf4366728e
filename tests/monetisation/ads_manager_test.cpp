// The ads manager over the simulated ad mediation service and publisher SDK: the interstitial rule,
// rewarded videos and their placements, callbacks answered once, the SDK-ready handler, the banner.
#include <gtest/gtest.h>

#include "monetisation/monetisation_fixture.h"
#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"

namespace mw::test {
namespace {

using BaseTemplate::AdsManagerBase;

// One case of the interstitial rule. The entry scene starts with "ABcooldown" 30 and "ABlevel" 3;
// the interstitial is asked for in level scene 1 at `at` unscaled seconds.
struct InterstitialCase {
    const char* name;
    // The value ShowIS must return at once. A true also means the callback must later answer true,
    // and a false that it must stay silent.
    bool shown;
    // The request ad event is only sent once the No-Ads and scene rules have passed.
    bool requestSent = true;
    // The defaults from here down describe a request that passes: 40 s is past the 30 s cooldown
    // counted from the start, level 5 is above the minimum of 3, and neither No-Ads flag is set. A
    // case therefore names just the fields that make it differ.
    double at = 40;
    int level = 5;
    bool development = false;
    int remoteNoAds = 0;
    int boughtNoAds = 0;
    bool adLoads = true;
    // A win-screen rewarded video rewarded in this scene at that time (or none).
    double winScreenVideoAt = -1;
    // Any other rewarded video rewarded at that time (or none).
    double videoAt = -1;
};

// Starts each case from the fixture's fresh release-flavour setup; the case itself arrives through
// GetParam().
class InterstitialRule : public MonetisationTest, public ::testing::WithParamInterface<InterstitialCase> {};

// Sets up the remote values, the stored values and any earlier videos, asks for one interstitial
// at `at`, then checks in turn the return value, the request events and the late answer. The
// overrides must be in place before StartEntry, because the manager takes them over when the SDK
// becomes ready during it.
TEST_P(InterstitialRule, DecidesWhetherTheInterstitialShows) {
    const InterstitialCase& c = GetParam();
    services().SetRemoteOverride("ABcooldown", "30");
    services().SetRemoteOverride("ABlevel", "3");
    services().SetRemoteOverride("NoAds", std::to_string(c.remoteNoAds));
    // A failure on every load leaves nothing to show. It has to be set before StartEntry, which is
    // when the first interstitial is loaded.
    if (!c.adLoads) services().SimulatedAds().GetSettings().interstitialLoadFailEvery = 1;
    prefs().SetInt("LEVEL_ID", c.level);
    prefs().SetInt("bg_no_ads", c.boughtNoAds);
    WriteEntry();
    StartEntry();
    Load(1);

    // Plays one rewarded video to its end, about half a second after `at`, so its reward has been
    // paid before the interstitial is asked for. The ASSERTs inside leave the lambda, not the
    // whole test.
    auto watchVideo = [&](double at, const char* source) {
        StepUntil(at);
        services().SimulatedAds().ScriptRewardedVideo(RewardedOutcome::Reward, 0.5);
        Step(2);
        CallbackLog rv;
        ASSERT_TRUE(Ads().ShowRV(rv.Callback(), source));
        StepSeconds(1);
        ASSERT_EQ(rv.value, true);
    };
    // Videos run in time order, the win-screen one first, since StepUntil can only move the clock
    // forward.
    if (c.winScreenVideoAt >= 0) watchVideo(c.winScreenVideoAt, "WinScreenBonusLevel");
    if (c.videoAt >= 0) watchVideo(c.videoAt, "ShopBuyItem");

    StepUntil(c.at);
    // The flavour changes just before the request, so every case, the development one included,
    // goes through the same release-flavour start.
    BuildFlavour::SetDevelopment(c.development);
    // Throws away the events of the start and of the videos, so the count below belongs to this
    // one request.
    services().FindRecorder("analytics")->TakeUnread();
    CallbackLog is;
    // For NoAdLoaded this is false although a request event is still sent, which is why `shown`
    // and `requestSent` are separate fields.
    EXPECT_EQ(Ads().ShowIS(is.Callback(), "EndOfLevels"), c.shown);
    int requests = 0;
    for (auto& e : services().FindRecorder("analytics")->TakeUnread())
        if (e.value("event", "") == "ad" && e.value("action", "") == "request") {
            ++requests;
            EXPECT_EQ(e["type"], "interstitial");
            EXPECT_EQ(e["network"], "NoSet");
            EXPECT_EQ(e["placement"], "EndOfLevels");
        }
    // A development build skips the event altogether, so its expected count is 0 even though
    // requestSent keeps its default of true.
    EXPECT_EQ(requests, c.development ? 0 : c.requestSent ? 1 : 0);

    if (c.development) {
        EXPECT_EQ(is.value, true) << "a development build answers at once, without an ad";
        return;
    }
    // Holds for accepted requests too: a true return means that the ad was asked for, and the
    // callback has to wait for later frames.
    EXPECT_FALSE(is.value.has_value()) << "nothing is answered before the service reports";
    StepSeconds(0.5);
    if (c.shown) {
        EXPECT_EQ(is.value, true);
        EXPECT_EQ(prefs().GetInt("FS_Seen", 0), 1);
        StepSeconds(4);  // the interstitial closes: its time starts the next cooldown
        // A request at 40 s stores about 43, because LastFS takes the closing time and the
        // simulated ad stays up for 3 s. The 4.5 s stepped since the request are enough to reach
        // it.
        EXPECT_NEAR(prefs().GetFloat("LastFS", 0), c.at + 3, 0.2);
    } else {
        EXPECT_FALSE(is.value.has_value()) << "a refused interstitial never calls back";
        EXPECT_EQ(prefs().GetInt("FS_Seen", 0), 0);
    }
}

// The times isolate one rule each. A video at 20 s pays near 20.5, so the 30 s cooldown ends near
// 50.5: 40 is refused and 52 passes. The win-screen video at 5 s is long past its cooldown at 60
// s, which leaves the scene rule as the reason for refusal. The level limit is inclusive, so 3
// passes and 2 does not. Cooldown, level and load refusals keep requestSent true, while the No-Ads
// and scene refusals come before the event.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterstitialRule,
    ::testing::Values(
        InterstitialCase{.name = "Shown", .shown = true},
        InterstitialCase{.name = "DevelopmentBuild",
                         .shown = true,
                         .at = 5,
                         .level = 0,
                         .development = true,
                         .boughtNoAds = 1},
        InterstitialCase{.name = "SceneOfTheLastWinScreenVideo",
                         .shown = false,
                         .requestSent = false,
                         .at = 60,
                         .winScreenVideoAt = 5},
        InterstitialCase{.name = "RemoteNoAdsGroup", .shown = false, .requestSent = false, .remoteNoAds = 1},
        InterstitialCase{.name = "BoughtNoAds", .shown = false, .requestSent = false, .boughtNoAds = 1},
        InterstitialCase{.name = "NoAdLoaded", .shown = false, .adLoads = false},
        InterstitialCase{.name = "CooldownFromAFreshStart", .shown = false, .at = 29},
        InterstitialCase{.name = "CooldownAfterARewardedVideo", .shown = false, .at = 40, .videoAt = 20},
        InterstitialCase{.name = "CooldownOverAfterARewardedVideo", .shown = true, .at = 52, .videoAt = 20},
        InterstitialCase{.name = "BelowTheMinimumLevel", .shown = false, .level = 2},
        InterstitialCase{.name = "AtTheMinimumLevel", .shown = true, .level = 3}),
    [](const ::testing::TestParamInfo<InterstitialCase>& info) { return std::string(info.param.name); });

// Follows Last_FS_Scene through three videos: a win-screen source in scene 1 stores 1, another in
// scene 2 replaces it with 2, and a shop source back in scene 1 leaves the 2 in place.
TEST_F(MonetisationTest, AWinScreenVideoInAnotherSceneMovesTheBlockedScene) {
    WriteEntry();
    StartEntry();
    Load(1);
    services().SimulatedAds().ScriptRewardedVideo(RewardedOutcome::Reward, 0.2);
    Step(2);
    CallbackLog rv;
    ASSERT_TRUE(Ads().ShowRV(rv.Callback(), "WinScreenFortuneWheel"));
    // Read before another frame runs, so the scene is stored when the video is accepted and not
    // when its reward arrives.
    EXPECT_EQ(prefs().GetInt("Last_FS_Scene", -1), 1);
    StepSeconds(1);
    Load(2);
    services().SimulatedAds().ScriptRewardedVideo(RewardedOutcome::Reward, 0.2);
    Step(2);
    ASSERT_TRUE(Ads().ShowRV(rv.Callback(), "WinScreenUnlockReward"));
    EXPECT_EQ(prefs().GetInt("Last_FS_Scene", -1), 2);
    // Other sources leave the blocked scene alone.
    StepSeconds(1);
    // Returning to scene 1 gives the last check its meaning: had the shop video stored its scene,
    // the value would now be 1 instead of 2.
    Load(1);
    services().SimulatedAds().ScriptRewardedVideo(RewardedOutcome::Reward, 0.2);
    Step(2);
    ASSERT_TRUE(Ads().ShowRV(rv.Callback(), "ShopBuyCoins"));
    EXPECT_EQ(prefs().GetInt("Last_FS_Scene", -1), 2);
}

// Plays one video per source and compares what reached the ad service, the RV_Seen event, the
// design event and the stored counter.
TEST_F(MonetisationTest, EverySourceShowsItsPlacementAndCountsTheVideo) {
    // Sources are matched by exact spelling: SpecialLevelRV and Special_Level_RV are two separate
    // entries with different placements.
    const std::vector<std::pair<const char*, const char*>> placements = {
        {"WinScreenUnlockReward", "Unlock_Skin"},
        {"WinScreenTastedUnlockReward", "Taste_Skin"},
        {"WinScreenUnlockRewardProgression", "Skin_Progression"},
        {"SpecialLevelRV", "Level_Start_RV"},
        {"Retry", "Retry_Winscreen"},
        {"WorldSplit", "World_Unlock"},
        {"ShopBuyItem", "Shop_Skin"},
        {"WinScreenBonusLevel", "Bonus_Level"},
        {"ShopBuyCoins", "Coins_in_shop"},
        {"WinScreenFortuneWheel", "End_Level_Winnings"},
        {"Special_Level_RV", ""},
        {"GalleryUnlockLevel", ""},
    };
    prefs().SetInt("LEVEL_ID", 4);
    WriteEntry();
    StartEntry();
    Load(1);
    // Mirrors the stored RV_Seen counter, which grows by one per video whatever the source, so it
    // ends at 12 for the 12 entries.
    int seen = 0;
    for (auto [source, placement] : placements) {
        SCOPED_TRACE(source);
        services().SimulatedAds().ScriptRewardedVideo(RewardedOutcome::Reward, 0.1);
        Step(2);
        // Clears what earlier sources left behind, so a rewarded_shown event found below comes
        // from this video.
        services().FindRecorder("ads")->TakeUnread();
        CallbackLog rv;
        ASSERT_TRUE(Ads().ShowRV(rv.Callback(), source));
        ++seen;
        // 0.3 s outlasts the scripted 0.1 s, so the reward has arrived and the next source starts
        // with no video running.
        StepSeconds(0.3);
        EXPECT_EQ(rv.value, true);
        // Needed because the placement check sits inside the loop and would silently not run if no
        // rewarded_shown event had been recorded.
        bool shown = false;
        for (auto& e : services().FindRecorder("ads")->TakeUnread())
            if (e.value("event", "") == "rewarded_shown") {
                shown = true;
                EXPECT_EQ(e.value("placement", ""), placement);
            }
        EXPECT_TRUE(shown);
        const auto events = SecondEvents("RV_Seen");
        ASSERT_FALSE(events.empty());
        // The newest event is the last one, as one is added for each source already played.
        EXPECT_EQ(events.back()["properties"]["Source"], source);
        EXPECT_EQ(events.back()["properties"]["RV_seen"], seen);
        EXPECT_EQ(events.back()["properties"]["Level_Number"], 4) << "0-based";
        const auto design = AnalyticsEvents("design");
        EXPECT_EQ(design.back()["name"], std::string("RV:") + source);
    }
    EXPECT_EQ(prefs().GetInt("RV_Seen", 0), seen);
}

// A refusal is told by the return value alone. The 6 s wait gives a late answer time to show up,
// and the video counter must not move either.
TEST_F(MonetisationTest, ShowRVWithoutAVideoRefusesAndNeverCallsBack) {
    WriteEntry();
    StartEntry();
    services().SimulatedAds().SetRewardedVideoAvailable(false);
    Step(2);
    LogCapture log;
    CallbackLog rv;
    EXPECT_FALSE(Ads().ShowRV(rv.Callback(), "Retry"));
    EXPECT_TRUE(log.Contains("AdManager :  no RV available Retry"));
    StepSeconds(6);
    EXPECT_EQ(rv.calls, 0);
    EXPECT_EQ(prefs().GetInt("RV_Seen", 0), 0);
}

// Raises the service's events by hand, in orders a real network might produce, to check that the
// first answer uses up the stored callback and that later ones find none.
TEST_F(MonetisationTest, CallbacksAreAnsweredOnceWhateverTheNetworkRepeats) {
    prefs().SetInt("LEVEL_ID", 5);
    WriteEntry();
    StartEntry();
    Load(1);
    IAdMediation& network = services().Ads();

    CallbackLog rv;
    // A shop source is used on purpose: a win-screen one would block this scene and the
    // interstitial requested further down would be refused.
    ASSERT_TRUE(Ads().ShowRV(rv.Callback(), "ShopBuyItem"));
    network.RewardedVideoRewarded.Raise("Shop_Skin");
    network.RewardedVideoRewarded.Raise("Shop_Skin");
    // Comes after the reward, so it must neither call back again nor turn the true into false.
    network.RewardedVideoShowFailed.Raise("late");
    EXPECT_EQ(rv.calls, 1) << "two reward events after one request grant one reward";
    EXPECT_EQ(rv.value, true);

    // A reward event with no request behind it pays nobody.
    StepSeconds(7);
    EXPECT_EQ(rv.calls, 1);
    EXPECT_FALSE(Ads().HasPendingRVCallback());

    // By 40 s the cooldown begun by the reward has run out, and LEVEL_ID 5 meets the minimum
    // level, so ShowIS accepts.
    StepUntil(40);
    CallbackLog is;
    ASSERT_TRUE(Ads().ShowIS(is.Callback(), "EndOfLevels"));
    network.InterstitialShowSucceeded.Raise();
    network.InterstitialShowFailed.Raise("late");
    StepSeconds(1);
    EXPECT_EQ(is.calls, 1);
    EXPECT_EQ(is.value, true);
}

TEST_F(MonetisationTest, TheReadyHandlerAppliesTheRemoteValuesAndLoadsTheFirstLevel) {
    for (auto [key, value] : {std::pair{"ABcooldown", "42.5"},
                              {"ABlevel", "7"},
                              {"NoAds", "1"},
                              {"Worlds", "2"},
                              {"TasteSkins", "1"},
                              {"GoldLevelsSetup", "3"}})
        services().SetRemoteOverride(key, value);
    // A value other than 0 makes the handler's reset visible in the check for 0 below.
    prefs().SetInt("Interstitials", 4);
    // Both load flags of the entry loader are off, so the move to level_a is expected to come from
    // the ready handler.
    WriteEntry(
        {{{"name", "Loader"},
          {"components",
           {{{"type", "KVEntryLoader"},
             {"_levelVariable", {{"asset", "data/vars"}}},
             {"_loadOnRemoteFetched", false},
             {"_loadOnTimeOut", false},
             {"ABPipelines", {{{"asset", "data/p0"}}, {{"asset", "data/p1"}}, {{"asset", "data/p2"}}}}}}}}});
    Load(0);
    // Read right after the load: the overrides of 42.5 and 7 exist already, but these fields keep
    // their starting values until the handler runs.
    EXPECT_EQ(Ads().fs_standart, 30) << "before the SDK is ready";
    EXPECT_EQ(Ads().fs_minLevel, 3);
    // LevelPipeline is 2 before the handler runs and must still be 2 afterwards.
    EXPECT_EQ(prefs().GetInt("LevelPipeline", 0), 2);
    StepSeconds(2);

    EXPECT_EQ(Ads().fs_standart, 42.5f);
    EXPECT_EQ(Ads().fs_minLevel, 7);
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(prefs().GetInt("Interstitials", -1), 0);
    EXPECT_EQ(prefs().GetInt("GoldSetup", 0), 3);
    EXPECT_EQ(prefs().GetInt("allow_taste", 0), 1);
    EXPECT_EQ(prefs().GetInt("worldsSetup", 0), 2);
    EXPECT_EQ(prefs().GetInt("LevelPipeline", 0), 2);
    const auto dimension = AnalyticsEvents("custom_dimension_01");
    ASSERT_EQ(dimension.size(), 1u);
    EXPECT_EQ(dimension[0]["value"], "NoAds1");
    ASSERT_NE(engine->ActiveScene(), nullptr);
    EXPECT_EQ(engine->ActiveScene()->Path(), "scenes/level_a") << "the entry loader was asked to load";
    EXPECT_NE(AdManagerNB::Instance(), nullptr) << "kept across the load";
}

// Covers two steps of the fallback order: the remote value first, then the stored string, then the
// built-in number. The cooldown falls through to 15 because "soon" is no number, while the level
// stops at the stored 12.
TEST_F(MonetisationTest, UnusableValuesFallBackToTheDefaults) {
    prefs().SetString("FSStandard", "soon");
    prefs().SetString("FSMinLevel", "12");
    services().SetRemoteOverride("ABlevel", "-4");
    WriteEntry();
    // Capturing starts before StartEntry because the complaints are logged while the SDK becomes
    // ready.
    LogCapture log;
    StartEntry();
    EXPECT_EQ(Ads().fs_standart, 15) << "no remote ABcooldown, unreadable FSStandard";
    EXPECT_EQ(Ads().fs_minLevel, 12) << "the stored FSMinLevel stands in for a negative ABlevel";
    EXPECT_TRUE(log.Contains("FSStandard"));
    EXPECT_TRUE(log.Contains("ABlevel -4"));
}

// A remote -1 can be read as a number but is still rejected, and the stored 20 wins over the
// built-in 15.
TEST_F(MonetisationTest, ANegativeCooldownFallsBackToTheStoredOne) {
    prefs().SetString("FSStandard", "20");
    services().SetRemoteOverride("ABcooldown", "-1");
    WriteEntry();
    StartEntry();
    EXPECT_EQ(Ads().fs_standart, 20);
}

TEST_F(MonetisationTest, ASecondInstanceDestroysItself) {
    WriteEntry();
    StartEntry();
    AdManagerNB* first = AdManagerNB::Instance();
    LogCapture log;
    // The first manager survives scene loads, so loading the entry scene again creates another one
    // beside it. The frame after it lets the duplicate's destruction finish before the instances
    // are counted.
    Load(0);
    Step();
    EXPECT_TRUE(log.Contains("AdManagerNB : a second instance is being created."));
    EXPECT_EQ(AdManagerNB::Instance(), first);
    EXPECT_EQ(engine->FindAll<AdManagerNB>().size(), 1u);
    EXPECT_EQ(prefs().GetFloat("LastFS", -1), 0) << "the duplicate stores no start values";
}

// Each change is followed by a scene load before the banner is read, so the rule is checked as it
// stands after a load.
TEST_F(MonetisationTest, TheBannerShowsUnlessBothNoAdsRulesApply) {
    WriteEntry();
    StartEntry();
    Load(1);
    EXPECT_TRUE(Ads().IsBannerVisible());
    services().SetRemoteOverride("NoAds", "1");
    Load(2);
    EXPECT_TRUE(Ads().IsBannerVisible()) << "the remote group alone keeps the banner";
    prefs().SetInt("bg_no_ads", 1);
    Load(1);
    EXPECT_FALSE(Ads().IsBannerVisible());
}

TEST_F(MonetisationTest, TheDemoManagerPlaysAPretendVideoThatRewardsNothing) {
    WriteScene("scenes/entry", {{{"name", "Ads"}, {"components", {{{"type", "DemoAdsManager"}}}}}});
    Load(0);
    // Fetched through the base class, because the fixture's Ads() expects an AdManagerNB and this
    // scene has none.
    auto* ads = AdsManagerBase::Instance();
    ASSERT_NE(ads, nullptr);
    CallbackLog rv;
    EXPECT_TRUE(ads->ShowRV(rv.Callback(), "Retry"));
    EXPECT_TRUE(ads->IsPlayingAd());
    StepSeconds(0.6);
    EXPECT_FALSE(ads->IsPlayingAd());
    // The callback does arrive, with false, yet the video still counts in RV_Seen.
    EXPECT_EQ(rv.value, false);
    EXPECT_EQ(prefs().GetInt("RV_Seen", 0), 1);
}

}  // namespace
}  // namespace mw::test
