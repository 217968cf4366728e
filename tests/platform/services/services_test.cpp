/*
 * Tests the Services module inside a running engine, where the engine's frame loop, not the test,
 * pumps the service scheduler. Requests go in through the module's accessors, Step or StepSeconds
 * lets the answers arrive, and results are read from events, screens, recorders or files in a
 * temporary data folder. Further tests cover how presses and drawing reach the simulated screens,
 * and how automation commands, looked up by name, script outcomes and read records back.
 */
#include "platform/services/services.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/log.h"
#include "platform/services/event_recorder.h"
#include "platform/services/remote_config.h"
#include "platform/services/service_command_list.h"
#include "platform/ui/canvas_draw_list.h"
#include "service_test_support.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

class ServicesTest : public EngineTest {
  protected:
    // Written in the constructor so that the default remote values exist before a test body
    // touches the services.
    ServicesTest() {
        assets.WriteJson("config/remote.json", {{"ABlevel", 1}, {"NoAds", 0}, {"banned_lvl1", "None"}});
    }
    Services& S() { return engine->GetModule<Services>(); }

    // Finds the handler by name in the command table and calls it directly with the request. An
    // unknown name throws a plain runtime_error from here, while bad arguments are reported by the
    // handler as CommandError.
    nlohmann::json Run(const nlohmann::json& request) {
        const std::string name = request.at("cmd").get<std::string>();
        for (const ServiceCommand& c : ServiceCommands())
            if (name == c.name) return c.handler(*engine, request);
        throw std::runtime_error("no such command: " + name);
    }
    static constexpr glm::vec2 kScreen{1080, 1920};
};

TEST_F(ServicesTest, AnswersArriveFromTheEngineFrameOnTheUnscaledClock) {
    Services& s = S();
    std::uint64_t readyFrame = 0;
    double readyAt = 0;
    s.PublisherSdk().Ready.Subscribe([&] {
        readyFrame = engine->GetClocks().frameCount;
        readyAt = engine->GetClocks().unscaledNow;
    });
    engine->GetClocks().timeScale = 0;  // a paused game does not hold the services up
    Step();
    s.PublisherSdk().Initialize();
    // Taken right after Initialize, so the strict comparison below fails if Ready is raised inside
    // the call or in the same frame.
    const std::uint64_t initFrame = engine->GetClocks().frameCount;
    StepSeconds(1.1);
    EXPECT_GT(readyFrame, initFrame);
    // Initialize was called one frame in, at 1/60 s, and the SDK takes one second, giving 1 +
    // 1/60. The tolerance is two frames.
    EXPECT_NEAR(readyAt, 1.0 + 1.0 / 60.0, 1.0 / 30.0);
    EXPECT_EQ(s.PublisherSdk().GetRemoteInt("ABlevel", 99), 1) << "defaults from <assets>/config/remote.json";
}

TEST_F(ServicesTest, ARemindersChangeIsWrittenAtTheEndOfTheFrameAfterItsOwnAndAtQuit) {
    TempDir data;
    Services& s = S();
    s.Init(data.Path());
    const auto file = data.Path() / "reminders.json";
    // Counts the reminders on disk. A missing file counts as 0, so it can be asked before the
    // first save.
    const auto written = [&] {
        return std::filesystem::exists(file)
                   ? nlohmann::json::parse(ReadText(file.string()))["reminders"].size()
                   : std::size_t{0};
    };
    s.Notifications().Schedule({"t", "x", "", "", "", 300});
    Step();
    EXPECT_EQ(written(), 0u) << "nothing durable in the frame of the change (the first frame, at a start)";
    Step();
    EXPECT_EQ(written(), 1u);
    // No Step follows this change, so the second reminder can reach the file through Shutdown
    // alone. Afterwards the test reads the file and leaves the module alone.
    s.Notifications().Schedule({"u", "y", "", "", "", 60});
    engine->Shutdown();
    EXPECT_EQ(written(), 2u) << "quitting writes what waits";
}

TEST_F(ServicesTest, InitUsesTheDataFolderOnceForFilesAndLocalRemoteValues) {
    TempDir data;
    // The data folder's value 6 must win over the 1 that the fixture put in the assets'
    // remote.json.
    data.WriteJson("remote.json", {{"ABlevel", 6}});
    Services& s = S();
    EXPECT_TRUE(s.SetRemoteOverride("NoAds", "1"));
    s.Init(data.Path());
    LogCapture log;
    // The second call is refused with an error and changes nothing: the folder stays the first
    // one, and the values below come from it.
    s.Init(assets.Path());
    EXPECT_EQ(log.Count(LogLevel::Error, "Services : Init called twice"), 1u);
    EXPECT_EQ(s.DataFolder(), data.Path());

    EXPECT_EQ(s.Remote().GetInt("ABlevel", 0), 6);
    EXPECT_EQ(s.Remote().GetInt("NoAds", 0), 1) << "overrides set before Init survive it";
    s.Analytics().Initialize();
    s.Analytics().DesignEvent("NoAds:Standard", 1.0f);
    s.SecondAnalytics().LogEvent("RV_Seen", {{"Source", std::string("Retry")}});
    s.Attribution().TrackPurchase("USD", "2.99", "1");
    s.Haptics().Play(HapticKind::Success);
    // Four lines: one for analytics Initialize, one for the design event, one for the second
    // analytics event and one for the purchase. They are read while the services are still alive,
    // so each record must already be on disk.
    const auto lines = ReadJsonLines((data.Path() / "analytics.jsonl").string());
    ASSERT_EQ(lines.size(), 4u)
        << "analytics, second analytics and attribution share the file; haptics do not";
    EXPECT_EQ(lines[3]["service"], "attribution");
    EXPECT_EQ(s.FindRecorder("haptics")->Entries().size(), 1u);
    EXPECT_EQ(s.FindRecorder("nope"), nullptr);
}

TEST_F(ServicesTest, PressesGoToTheFrontmostScreenAndFullScreensBlockTheGame) {
    Services& s = S();
    SimulatedAdMediation& ads = s.SimulatedAds();
    ads.LoadBanner(BannerSize::Smart, BannerPosition::Bottom);
    ads.DisplayBanner();
    StepSeconds(1.1);
    ASSERT_NE(s.TopScreen(), nullptr);
    EXPECT_EQ(s.TopScreen()->kind, ServiceScreenKind::Banner);
    EXPECT_FALSE(s.BlocksInput());
    // The banner sits at the bottom and takes a press at y = 20, so y grows upwards in screen
    // coordinates; y = 1900 further down is near the top.
    EXPECT_TRUE(s.HandlePress({540, 20}, kScreen)) << "the banner takes presses on itself";
    EXPECT_FALSE(s.HandlePress({540, 1000}, kScreen)) << "and leaves the rest to the game";
    // The banner offers no button to press, so pressing by index reports false even though it is
    // the top screen.
    EXPECT_FALSE(s.PressButton(0));

    // Counts failed purchases; the other callbacks are required by the interface and do nothing
    // here that the test checks.
    struct L : IPurchaseListener {
        int failed = 0;
        void OnInitialized() override {}
        void OnInitializeFailed(InitializationFailureReason) override {}
        PurchaseProcessingResult ProcessPurchase(const Product&) override {
            return PurchaseProcessingResult::Complete;
        }
        void OnPurchaseFailed(const Product&, PurchaseFailureReason) override { ++failed; }
    } listener;
    s.Purchasing().Initialize({{"no_ads", ProductType::NonConsumable, {}}}, listener);
    // Gives the store time to finish initializing, since a purchase started earlier would not find
    // it ready.
    StepSeconds(0.6);
    s.Purchasing().InitiatePurchase("no_ads");
    s.Ads().ShowRewardedVideo("Retry_Winscreen");
    // Screens are listed from back to front: banner, purchase confirmation, video. The last one
    // gets the presses.
    std::vector<SimulatedScreen> screens = s.VisibleScreens();
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[1].kind, ServiceScreenKind::PurchaseConfirmation);
    EXPECT_EQ(screens[2].kind, ServiceScreenKind::RewardedVideo);
    EXPECT_TRUE(s.BlocksInput());
    // This point hits no button, so the video stays up and the press is still reported as handled.
    EXPECT_TRUE(s.HandlePress({5, 1900}, kScreen)) << "a full-screen screen swallows every press";

    // Button 0 of the video is its close button, laid out where it is drawn.
    const ScreenLayout layout = LayoutScreen(screens[2], kScreen);
    ASSERT_EQ(layout.buttonCount, 1u);
    EXPECT_TRUE(s.HandlePress(layout.buttons[0].center, kScreen));
    ASSERT_EQ(s.TopScreen()->kind, ServiceScreenKind::PurchaseConfirmation);
    // An index beyond the screen's buttons is refused and leaves the dialog open, so the next
    // press still finds it.
    EXPECT_FALSE(s.PressButton(7));
    // Button 1 declines the purchase. The dialog goes away and the listener hears of the failure
    // in the next frame.
    EXPECT_TRUE(s.PressButton(1));
    Step();
    EXPECT_EQ(listener.failed, 1);
    EXPECT_EQ(s.TopScreen()->kind, ServiceScreenKind::Banner);
}

TEST_F(ServicesTest, DrawAppendsQuadsAndHandsTextsToTheHook) {
    Services& s = S();
    CanvasDrawList list;
    list.commands.resize(2);  // the canvas drew first
    s.Draw(list, kScreen);
    // With no screen showing, Draw leaves the list as it was.
    EXPECT_EQ(list.commands.size(), 2u);
    s.SimulatedAds().ScriptRewardedVideo(RewardedOutcome::Reward, 2);
    Step();
    s.Ads().ShowRewardedVideo("");
    std::vector<std::string> texts;
    s.SetTextDrawer(
        [&](CanvasDrawList&, std::string_view text, glm::vec2, float, Color) { texts.emplace_back(text); });
    // Half a second of the scripted two has passed, leaving about 1.5 s, which is shown as "2 s".
    StepSeconds(0.5);
    s.Draw(list, kScreen);
    EXPECT_GE(list.commands.size(), 2u + 4u) << "backdrop, panel, countdown, button";
    // The canvas holds indices 0 and 1, so index 2 is the first quad appended and lies behind the
    // rest of the screen.
    EXPECT_EQ(list.commands[2].size, kScreen) << "the backdrop covers the screen";
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], "2 s") << "the countdown reads the seconds left, rounded up";
    EXPECT_EQ(texts[2], "Close");
}

TEST_F(ServicesTest, AutomationCommandsScriptOutcomesAndReadRecordsSinceTheLastRead) {
    Services& s = S();
    std::vector<std::string> events;
    s.Ads().RewardedVideoRewarded.Subscribe([&](const std::string& p) { events.push_back("rewarded:" + p); });
    s.Ads().RewardedVideoShowFailed.Subscribe([&](const std::string&) { events.push_back("failed"); });
    s.PublisherSdk().Ready.Subscribe([&] { events.push_back("sdk_ready"); });
    s.Analytics().RemoteConfigReady.Subscribe([&] { events.push_back("config_ready"); });

    Run({{"cmd", "script_rewarded_video"}, {"outcome", "reward"}, {"delay", 0.1}});
    Step();
    s.Ads().ShowRewardedVideo("Bonus_Level");
    // Longer than the scripted 0.1 s, so the reward is given without a button press.
    StepSeconds(0.2);
    Run({{"cmd", "script_rewarded_video"}, {"outcome", "unavailable"}});
    Step();
    EXPECT_FALSE(s.Ads().IsRewardedVideoAvailable());
    Run({{"cmd", "set_rewarded_video_available"}, {"available", true}});
    Step();
    EXPECT_TRUE(s.Ads().IsRewardedVideoAvailable());

    s.PublisherSdk().Initialize();
    s.Analytics().Initialize();
    // Forces readiness now. One Step follows, far less than the second the SDK would otherwise
    // need.
    Run({{"cmd", "make_sdk_ready"}});
    Run({{"cmd", "make_analytics_config_ready"}});
    Step();
    // Comparing the full list also shows that "failed" was not raised by any of the scripted
    // changes.
    EXPECT_EQ(events, (std::vector<std::string>{"rewarded:Bonus_Level", "sdk_ready", "config_ready"}));

    s.Analytics().DesignEvent("Retry", 1.0f);
    auto first = Run({{"cmd", "read_service_records"}, {"service", "analytics"}});
    ASSERT_EQ(first["entries"].size(), 2u);  // initialize and the design event
    EXPECT_EQ(first["entries"][1]["name"], "Retry");
    // The read above consumed both entries, so an immediate second read has nothing new.
    EXPECT_TRUE(Run({{"cmd", "read_service_records"}, {"service", "analytics"}})["entries"].empty());

    Run({{"cmd", "script_interstitial"}, {"outcome", "show"}});
    Step();
    s.Ads().ShowInterstitial("");
    // Read with no Step after ShowInterstitial: the screen is listed at once.
    auto screens = Run({{"cmd", "read_service_screens"}});
    ASSERT_EQ(screens["screens"].size(), 1u);
    EXPECT_EQ(screens["screens"][0]["kind"], "interstitial");
    EXPECT_EQ(Run({{"cmd", "press_service_button"}, {"index", 0}})["pressed"], true);

    // An unknown outcome, a negative delay and an unknown recorder name are each rejected; the
    // valid outcome at the end shows that the purchase command itself works.
    EXPECT_THROW(Run({{"cmd", "script_purchase"}, {"outcome", "maybe"}}), CommandError);
    EXPECT_THROW(Run({{"cmd", "script_rewarded_video"}, {"outcome", "reward"}, {"delay", -1}}), CommandError);
    EXPECT_THROW(Run({{"cmd", "read_service_records"}, {"service", "everything"}}), CommandError);
    EXPECT_NO_THROW(Run({{"cmd", "script_purchase"}, {"outcome", "confirm"}}));
}

}  // namespace
}  // namespace mw::test
