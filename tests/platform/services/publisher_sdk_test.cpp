/*
 * Tests the simulated publisher SDK on hand-stepped frames. Start-up raises Loaded and later
 * Ready, and remote values are handed out from Ready on. Level reports go to a recorder at once in
 * call order, while their callbacks wait for a later frame. The answer to the tracking dialog is
 * stored in a folder, where a second SDK object finds it.
 */
#include "platform/services/simulated_publisher_sdk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/event_recorder.h"
#include "platform/services/remote_config.h"
#include "service_test_support.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

// The overrides are in place before a test makes its SDK. The SDK is a local of the test, so it is
// destroyed before the scheduler, config and recorder it was built with.
class PublisherSdkTest : public ::testing::Test {
  protected:
    PublisherSdkTest() {
        remote.SetOverride("ABlevel", "4");
        remote.SetOverride("ABcooldown", "22.5");
    }
    // Returning the new object directly builds it in the caller's variable, with no copy or move.
    // Tests that do not care about stored answers leave the folder empty.
    SimulatedPublisherSdk Make(std::filesystem::path folder = {}) {
        return SimulatedPublisherSdk(f.scheduler, remote, &recorder, std::move(folder), {});
    }
    ServiceFrames f;
    RemoteConfig remote;
    EventRecorder recorder{"publisher", f.clocks};
};

TEST_F(PublisherSdkTest, LoadedThenReadyAfterOneSecondWithRemoteValuesOnlyOnceReady) {
    auto sdk = Make();
    std::vector<std::string> events;
    sdk.Loaded.Subscribe([&] { events.push_back("loaded"); });
    sdk.Ready.Subscribe([&] {
        events.push_back("ready");
        EXPECT_EQ(sdk.GetRemoteInt("ABlevel", 99), 4) << "values are final when Ready is raised";
    });
    f.Frame();
    sdk.Initialize();
    // "4" is already set as an override, but the caller's default is returned until Ready.
    EXPECT_EQ(sdk.GetRemoteInt("ABlevel", 99), 99);
    f.Frame();
    EXPECT_EQ(events, std::vector<std::string>{"loaded"});
    // These steps bracket the one-second delay: 0.95 s is still too early, and another 0.1 s
    // passes it.
    f.Seconds(0.95);
    EXPECT_FALSE(sdk.IsReady());
    f.Seconds(0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "ready"}));
    EXPECT_FLOAT_EQ(sdk.GetRemoteFloat("ABcooldown", 99), 22.5f);
    EXPECT_EQ(sdk.GetRemoteInt("NotThere", 7), 7);
    sdk.Initialize();
    f.Seconds(2);
    EXPECT_EQ(events.size(), 2u) << "a second Initialize changes nothing";
}

TEST_F(PublisherSdkTest, MakeReadyNowOverridesANeverReadySdk) {
    auto sdk = Make();
    // A negative delay means Ready does not come by itself; the ten seconds below confirm it.
    sdk.SetReadyDelay(-1);
    int ready = 0, loaded = 0;
    sdk.Ready.Subscribe([&] { ++ready; });
    sdk.Loaded.Subscribe([&] {
        ++loaded;
        EXPECT_EQ(ready, 0) << "loaded comes first";
    });
    sdk.Initialize();
    f.Seconds(10);
    EXPECT_EQ(ready, 0);
    // The call raises nothing directly. Ready follows on the next frame, so subscribers are not
    // run from inside the caller's code.
    sdk.MakeReadyNow();
    EXPECT_EQ(ready, 0);
    f.Frame();
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(loaded, 1);
}

TEST_F(PublisherSdkTest, LevelEndCallbacksRunOnceOnALaterFrame) {
    auto sdk = Make();
    int completed = 0, failed = 0;
    sdk.LevelStarted(3);
    sdk.LevelCompleted(3, [&] { ++completed; });
    sdk.LevelFailed(4, [&] { ++failed; });
    // Neither callback may run inside the call that took it; a sum of zero covers both counters.
    EXPECT_EQ(completed + failed, 0);
    f.Frames(5);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(failed, 1);
    std::vector<std::string> names;
    // Joins event name and level, such as "level_started" and 3, so one comparison checks names,
    // levels and order.
    for (auto& e : recorder.Entries())
        names.push_back(e["event"].get<std::string>() + std::to_string(e["level"].get<int>()));
    EXPECT_EQ(names, (std::vector<std::string>{"level_started3", "level_completed3", "level_failed4"}));
}

TEST_F(PublisherSdkTest, TrackingAnswerIsKeptInTheDataFolder) {
    TempDir data;
    {
        // This SDK is gone at the end of the block, so the second one can learn the answer from
        // the folder alone.
        auto sdk = Make(data.Path());
        EXPECT_TRUE(sdk.IsTrackingAuthorizationRequired());
        sdk.RequestTrackingAuthorization();
        ASSERT_NE(sdk.TrackingScreen(), nullptr);
        EXPECT_EQ(sdk.TrackingScreen()->buttons.size(), 2u);
        // The dialog has buttons 0 and 1, so 2 is rejected and the dialog stays open for the next
        // press. Button 1 is the refusal.
        EXPECT_FALSE(sdk.PressTrackingButton(2));
        EXPECT_TRUE(sdk.PressTrackingButton(1));
        EXPECT_EQ(sdk.TrackingScreen(), nullptr);
        EXPECT_EQ(sdk.TrackingAllowed(), false);
    }
    auto again = Make(data.Path());
    EXPECT_FALSE(again.IsTrackingAuthorizationRequired());
    again.RequestTrackingAuthorization();
    EXPECT_EQ(again.TrackingScreen(), nullptr) << "an answered dialog is not asked again";

    // The privacy dialog is separate from the tracking question and still opens after that has
    // been answered.
    again.ShowPrivacySettings();
    ASSERT_NE(again.PrivacyScreen(), nullptr);
    EXPECT_TRUE(again.PressPrivacyButton(0));
    EXPECT_EQ(again.PrivacyScreen(), nullptr);
}

}  // namespace
}  // namespace mw::test
