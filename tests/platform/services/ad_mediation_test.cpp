/*
 * Plays the simulated ad service on a hand-driven clock and checks which events it raises, in
 * which order and on which frames. Make builds the service and subscribes recorders that append to
 * events and frames; the tests then request ads, move time with Seconds or Frame, and compare the
 * record. Calls such as ShowRewardedVideo change the screen at once, while their events are
 * checked only after at least one more frame has run.
 */
#include "platform/services/simulated_ad_mediation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service_test_support.h"

namespace mw::test {
namespace {

// Every event of the service, in arrival order, with the frame it arrived on.
class AdMediationTest : public ::testing::Test {
  protected:
    void Make(SimulatedAdMediation::Settings settings = {}) {
        ads = std::make_unique<SimulatedAdMediation>(f.scheduler, nullptr, settings);
        // Adds one entry to events and one to frames, so equal indexes describe the same event.
        // The subscribers below hold copies of this lambda, because the local itself is gone when
        // Make returns.
        auto note = [this](std::string what) {
            events.push_back(what);
            frames.push_back(f.clocks.frameCount);
        };
        ads->RewardedVideoAvailabilityChanged.Subscribe(
            [=](bool a) { note(a ? "available" : "unavailable"); });
        ads->RewardedVideoRewarded.Subscribe([=](const std::string& p) { note("rewarded:" + p); });
        ads->RewardedVideoShowFailed.Subscribe([=](const std::string&) { note("rv_failed"); });
        ads->InterstitialReady.Subscribe([=] { note("is_ready"); });
        ads->InterstitialLoadFailed.Subscribe([=](const std::string&) { note("is_load_failed"); });
        ads->InterstitialShowSucceeded.Subscribe([=] { note("is_shown"); });
        ads->InterstitialShowFailed.Subscribe([=](const std::string&) { note("is_show_failed"); });
        ads->InterstitialClosed.Subscribe([=] { note("is_closed"); });
        ads->BannerLoaded.Subscribe([=] { note("banner_loaded"); });
        ads->BannerLoadFailed.Subscribe([=](const std::string&) { note("banner_failed"); });
    }
    // Waits just longer than the default load delay of about a second, then drops the "available"
    // event so a test's record starts at its own show. It clears events but not frames, so their
    // indexes no longer match afterwards. A failed ASSERT leaves only this helper, not the calling
    // test.
    void WaitForVideo() {
        f.Seconds(1.1);
        ASSERT_TRUE(ads->IsRewardedVideoAvailable());
        events.clear();
    }
    // Declared before ads, so it is destroyed after it: the service holds on to this scheduler.
    ServiceFrames f;
    std::unique_ptr<SimulatedAdMediation> ads;
    std::vector<std::string> events;
    std::vector<std::uint64_t> frames;
};

TEST_F(AdMediationTest, WatchedVideoRewardsItsPlacementAtTheEndAndReloads) {
    Make();
    f.Seconds(0.9);
    EXPECT_FALSE(ads->IsRewardedVideoAvailable());
    WaitForVideo();
    ads->ShowRewardedVideo("Shop_Skin");
    const SimulatedScreen* s = ads->FullScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, ServiceScreenKind::RewardedVideo);
    EXPECT_TRUE(s->fullScreen);
    f.Seconds(2);
    // The countdown is read after a refresh. Two of the default five seconds have passed, so three
    // are left, and the 3.05 below runs just past the end.
    ads->RefreshScreens();
    EXPECT_NEAR(ads->FullScreen()->secondsLeft, 3.0, 0.05);
    f.Seconds(3.05);
    EXPECT_EQ(ads->FullScreen(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"unavailable", "rewarded:Shop_Skin"}));
    f.Seconds(1.1);
    EXPECT_EQ(events.back(), "available");
}

TEST_F(AdMediationTest, ClosingEarlyReportsNothing) {
    Make();
    WaitForVideo();
    ads->ShowRewardedVideo("");
    f.Seconds(2);
    EXPECT_TRUE(ads->PressFullScreenButton(0));
    EXPECT_EQ(ads->FullScreen(), nullptr);
    // Long enough for the rest of the five-second video and for a reload, so a late reward would
    // show up in the record.
    f.Seconds(10);
    EXPECT_EQ(events, (std::vector<std::string>{"unavailable", "available"}));
}

TEST_F(AdMediationTest, ScriptedOutcomesAreConsumedOneShowAtATime) {
    Make();
    WaitForVideo();
    // The outcomes are queued, and each show takes the next one: a fails, b closes by itself after
    // 0.5 seconds, c rewards after 0.25.
    ads->ScriptRewardedVideo(RewardedOutcome::Fail);
    ads->ScriptRewardedVideo(RewardedOutcome::CloseEarly, 0.5);
    ads->ScriptRewardedVideo(RewardedOutcome::Reward, 0.25);

    ads->ShowRewardedVideo("a");
    EXPECT_EQ(ads->FullScreen(), nullptr) << "a failed show puts nothing on screen";
    f.Frame();
    EXPECT_EQ(events, std::vector<std::string>{"rv_failed"});

    // Works without waiting for a reload, because the failed show did not use up the loaded video;
    // the record has no "unavailable" for it either.
    ads->ShowRewardedVideo("b");
    EXPECT_NE(ads->FullScreen(), nullptr);
    f.Seconds(0.6);
    EXPECT_EQ(ads->FullScreen(), nullptr);
    f.Seconds(1.1);
    ads->ShowRewardedVideo("c");
    f.Seconds(0.3);
    EXPECT_EQ(events, (std::vector<std::string>{"rv_failed", "unavailable", "available", "unavailable",
                                                "rewarded:c"}));

    // Unlike the other outcomes this one lasts: nothing reloads, and shows fail, until
    // SetRewardedVideoAvailable(true) is called.
    ads->ScriptRewardedVideo(RewardedOutcome::Unavailable);
    f.Seconds(5);
    EXPECT_FALSE(ads->IsRewardedVideoAvailable()) << "no reload while videos are taken away";
    ads->ShowRewardedVideo("d");
    f.Frame();
    EXPECT_EQ(events.back(), "rv_failed");
    ads->SetRewardedVideoAvailable(true);
    f.Frame();
    EXPECT_TRUE(ads->IsRewardedVideoAvailable());
}

TEST_F(AdMediationTest, EveryNthShowFailsDeterministically) {
    SimulatedAdMediation::Settings s;
    s.rewardedShowFailEvery = 3;
    s.rewardedVideoSeconds = 0.1;
    s.rewardedLoadDelay = 0.1;
    Make(s);
    std::vector<bool> failed;
    for (int i = 0; i < 6; ++i) {
        // 0.2 seconds covers the 0.1 second video or the 0.1 second load, so each round starts
        // with a video ready.
        f.Seconds(0.2);
        ASSERT_TRUE(ads->IsRewardedVideoAvailable());
        events.clear();
        ads->ShowRewardedVideo("p");
        f.Seconds(0.2);
        // The record was cleared just before the show, so its first entry tells the result:
        // "rv_failed" for a failed show, "unavailable" when the video starts. With every third
        // failing, those are shows 3 and 6.
        failed.push_back(events.front() == "rv_failed");
    }
    EXPECT_EQ(failed, (std::vector<bool>{false, false, true, false, false, true}));
}

TEST_F(AdMediationTest, InterstitialLoadsShowsAndClosesInOrderOnLaterFrames) {
    SimulatedAdMediation::Settings quietVideos;
    // Pushes the first video far past the end of this test, so no "available" event mixes with the
    // interstitial ones.
    quietVideos.rewardedLoadDelay = 100;
    Make(quietVideos);
    ads->ShowInterstitial("");
    f.Frame();
    EXPECT_EQ(events, std::vector<std::string>{"is_show_failed"}) << "nothing loaded yet";
    events.clear();
    // Cleared together with events, so that index 1 below is the frame of "is_shown".
    frames.clear();

    ads->LoadInterstitial();
    f.Seconds(0.6);
    ASSERT_TRUE(ads->IsInterstitialReady());
    const std::uint64_t shownAt = f.clocks.frameCount;
    ads->ShowInterstitial("EndOfLevels");
    ASSERT_NE(ads->FullScreen(), nullptr);
    EXPECT_EQ(ads->FullScreen()->kind, ServiceScreenKind::Interstitial);
    // Showing uses up the loaded interstitial at once; the next one needs a new LoadInterstitial.
    EXPECT_FALSE(ads->IsInterstitialReady());
    f.Seconds(3.05);
    EXPECT_EQ(ads->FullScreen(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"is_ready", "is_shown", "is_closed"}));
    // The screen is already up when ShowInterstitial returns, but the event must come on a later
    // frame, not inside the call.
    EXPECT_GT(frames[1], shownAt);

    events.clear();
    ads->LoadInterstitial();
    f.Seconds(0.6);
    ads->ScriptInterstitial(InterstitialOutcome::Fail);
    ads->ShowInterstitial("");
    f.Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"is_ready", "is_show_failed"}));
    EXPECT_EQ(ads->FullScreen(), nullptr);
}

TEST_F(AdMediationTest, ScriptedShowProvidesAnInterstitialAndCloseButtonEndsItEarly) {
    Make();
    // Makes an interstitial ready on the next frame without any LoadInterstitial.
    ads->ScriptInterstitial(InterstitialOutcome::Show);
    f.Frame();
    ASSERT_TRUE(ads->IsInterstitialReady());
    ads->ShowInterstitial("");
    f.Frame();
    EXPECT_TRUE(ads->PressFullScreenButton(0));
    f.Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"is_ready", "is_shown", "is_closed"}));
}

TEST_F(AdMediationTest, FailingLoadsAndTheBanner) {
    SimulatedAdMediation::Settings s;
    // 1 makes every interstitial load fail; 2 lets the first banner load succeed and fails the
    // second.
    s.interstitialLoadFailEvery = 1;
    s.bannerLoadFailEvery = 2;
    s.rewardedLoadDelay = 100;
    Make(s);
    ads->LoadInterstitial();
    ads->LoadBanner(BannerSize::Smart, BannerPosition::Bottom);
    // Asked for before the load has finished, the banner stays hidden for now; the request is
    // remembered and takes effect once it has loaded.
    ads->DisplayBanner();
    EXPECT_FALSE(ads->IsBannerVisible()) << "not loaded yet";
    f.Seconds(0.6);
    EXPECT_TRUE(ads->IsBannerVisible());
    ASSERT_NE(ads->BannerScreen(), nullptr);
    EXPECT_FALSE(ads->BannerScreen()->fullScreen);
    ads->HideBanner();
    EXPECT_EQ(ads->BannerScreen(), nullptr);
    ads->LoadBanner(BannerSize::Smart, BannerPosition::Bottom);
    f.Seconds(0.6);
    EXPECT_EQ(events, (std::vector<std::string>{"is_load_failed", "banner_loaded", "banner_failed"}));
}

}  // namespace
}  // namespace mw::test
