/*
 * Drives two simulated analytics services and one attribution service that record through separate
 * EventRecorders into one shared JSON-lines file, then checks what reaches the file, the
 * recorders' memory and the log. Time moves only when a test steps ServiceFrames, so scheduled
 * work such as remote config becoming ready waits for those steps. Remote values go from
 * RemoteConfig through the analytics service, which answers with the caller's default until it is
 * ready. The later tests leave the fixture aside and look at the recorder's read position and at
 * how the file object buffers lines while writes fail.
 */
#include "platform/services/simulated_analytics.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/log.h"
#include "platform/services/event_recorder.h"
#include "platform/services/remote_config.h"
#include "platform/services/service_files.h"
#include "service_test_support.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

// Declaration order matters here: the file path needs `data`, the recorders need the clocks and
// the file, and the services need their recorders. Members are built top to bottom and destroyed
// in reverse, so a member moved above something it uses would be initialised from an object that
// does not exist yet.
class AnalyticsTest : public ::testing::Test {
  protected:
    TempDir data;
    ServiceFrames f;
    RemoteConfig remote;
    // The three recorders share this one object by pointer, so their lines land in a single file
    // in call order. The fixed line indices in the first test depend on that.
    JsonLinesFile file{data.Path() / "analytics.jsonl"};
    EventRecorder analyticsRecorder{"analytics", f.clocks, &file};
    EventRecorder secondRecorder{"second_analytics", f.clocks, &file};
    EventRecorder attributionRecorder{"attribution", f.clocks, &file};
    SimulatedAnalytics analytics{f.scheduler, remote, analyticsRecorder, {}};
    SimulatedSecondAnalytics second{secondRecorder};
    SimulatedAttribution attribution{attributionRecorder};
};

TEST_F(AnalyticsTest, EveryEventIsOneJsonLineAndOneRecordedEntry) {
    analytics.Initialize();
    f.Frame();
    analytics.ProgressionEvent(ProgressionStatus::Complete, "world1", "Level_3");
    analytics.DesignEvent("RV:Retry", 1.0f);
    analytics.DesignEvent("Shop:Opened");
    analytics.AdEvent(AdAction::Show, AdType::Interstitial, "NoSet", "");
    analytics.BusinessEvent("USD", 299, "", "no_ads", "");
    analytics.SetCustomDimension01("NoAds1");
    second.Initialize("k");
    second.LogEvent("Level_Passed", {{"Level_Number", std::int64_t{3}}, {"world", std::string("world1")}});
    attribution.TrackPurchase("USD", "2.99", "1");

    // Ten recording calls give ten lines: 0 is the first Initialize, 1 to 6 are the analytics
    // events, 7 is the second service's Initialize, 8 its event and 9 the purchase. A call added
    // above shifts the indices after it.
    const auto lines = ReadJsonLines((data.Path() / "analytics.jsonl").string());
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines.size(), analyticsRecorder.Entries().size() + secondRecorder.Entries().size() +
                                attributionRecorder.Entries().size());
    EXPECT_EQ(lines[1], analyticsRecorder.Entries()[1]);
    EXPECT_EQ(lines[1]["status"], "complete");
    EXPECT_EQ(lines[1]["progression01"], "world1");
    EXPECT_EQ(lines[1]["progression02"], "Level_3");
    EXPECT_EQ(lines[1]["service"], "analytics");
    EXPECT_EQ(lines[1]["frame"], 1);
    EXPECT_EQ(lines[2]["value"], 1.0);
    EXPECT_FALSE(lines[3].contains("value")) << "a design event without a value has none";
    EXPECT_EQ(lines[4]["action"], "show");
    EXPECT_EQ(lines[4]["type"], "interstitial");
    EXPECT_EQ(lines[5]["amount"], 299);
    EXPECT_EQ(lines[6]["value"], "NoAds1");
    EXPECT_EQ(lines[8]["name"], "Level_Passed");
    // Value types survive the trip: the int64 3 comes back as a JSON number and the world as text.
    // The purchase below passes its revenue and quantity as text, and they stay text.
    EXPECT_EQ(lines[8]["properties"], (nlohmann::json{{"Level_Number", 3}, {"world", "world1"}}));
    EXPECT_EQ(lines[9]["service"], "attribution");
    EXPECT_EQ(lines[9]["event"], IAttribution::kPurchaseEvent);
    EXPECT_EQ(lines[9]["values"],
              (nlohmann::json{{"currency", "USD"}, {"revenue", "2.99"}, {"quantity", "1"}}));
}

TEST_F(AnalyticsTest, TheSecondServiceKeyIsNeverWrittenOrLogged) {
    const std::string key = "k3y-Secret-0123456789";
    LogCapture log;
    // With logging on the service does write log lines, so the search for the key below has
    // something to look through. The capture is already in place, so lines from Initialize are
    // caught too.
    second.SetLogging(true);
    second.Initialize(key);
    second.LogEvent("App_Close_Level", {{"Level_Number", std::int64_t{2}}});
    // Shows that the key really was taken in; without this, its absence from the file and the log
    // could simply mean it had been dropped.
    EXPECT_TRUE(second.HasKey(key));
    EXPECT_EQ(ReadText((data.Path() / "analytics.jsonl").string()).find(key), std::string::npos);
    for (auto& line : log.Lines()) EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
    EXPECT_TRUE(log.Contains("App_Close_Level")) << "logging shows the events";
}

TEST_F(AnalyticsTest, RemoteConfigIsReadyAfterItsDelayAndServesStrings) {
    remote.SetOverride("banned_lvl1", "level_2.scene");
    int ready = 0;
    analytics.RemoteConfigReady.Subscribe([&] { ++ready; });
    // The override is already set, yet the default comes back: readiness decides the answer, not
    // whether the value exists.
    EXPECT_EQ(analytics.GetRemoteConfigValue("banned_lvl1", "None"), "None");
    analytics.Initialize();
    // The two steps bracket the delay: after 1.9 s the config is not ready, after 2.1 s in total
    // it is.
    f.Seconds(1.9);
    EXPECT_FALSE(analytics.IsRemoteConfigReady());
    EXPECT_EQ(analytics.GetRemoteConfigValue("banned_lvl1", "None"), "None") << "not fetched yet";
    f.Seconds(0.2);
    EXPECT_TRUE(analytics.IsRemoteConfigReady());
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(analytics.GetRemoteConfigValue("banned_lvl1"), "level_2.scene");
    EXPECT_EQ(analytics.GetRemoteConfigValue("banned_lvl2"), "");
}

TEST_F(AnalyticsTest, MakeReadyNowBeforeInitializeTakesEffectOnTheFrameAfterIt) {
    // A request made this early is remembered, not carried out. The frame before Initialize
    // changes nothing and Initialize itself does not switch the state; the frame after it does,
    // without the wait of about two seconds seen in the test above.
    analytics.MakeRemoteConfigReadyNow();
    f.Frame();
    EXPECT_FALSE(analytics.IsRemoteConfigReady());
    analytics.Initialize();
    EXPECT_FALSE(analytics.IsRemoteConfigReady());
    f.Frame();
    EXPECT_TRUE(analytics.IsRemoteConfigReady());
}

TEST(EventRecorder, TakeUnreadReturnsOnlyWhatCameSinceTheLastRead) {
    ServiceFrames f;
    // No file is passed, so this recorder is checked through its memory alone.
    EventRecorder r("haptics", f.clocks);
    r.Record({{"n", 1}});
    r.Record({{"n", 2}});
    // Reading moves a position and does not remove entries: the three reads give 2, 0 and 1
    // entries, while Entries() still holds 3 at the end.
    auto first = r.TakeUnread();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1]["n"], 2);
    EXPECT_TRUE(r.TakeUnread().empty());
    r.Record({{"n", 3}});
    auto second = r.TakeUnread();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]["n"], 3);
    EXPECT_EQ(r.Entries().size(), 3u) << "tests still see everything";
}

}  // namespace
}  // namespace mw::test

namespace mw::test {
namespace {

// Returns the raw text of each line without parsing it, so a test can compare the exact bytes
// written. A file that cannot be opened gives an empty vector, because the first getline fails.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// /dev/full fails every write with "no space left", as a full disk does.
TEST(JsonLinesFileTest, AfterAFullDiskTheKeptLinesAreWrittenInOrderOnceSpaceReturns) {
    TempDir data;
    const std::filesystem::path file = data.Path() / "analytics.jsonl";
    const std::filesystem::path real = data.Path() / "real.jsonl";
    // The file object writes to an ordinary path; the link behind that path decides whether the
    // write fails, so the disk can be "repaired" later without touching the object.
    std::filesystem::create_symlink("/dev/full", file);
    JsonLinesFile lines(file);
    LogCapture log;
    for (int i = 0; i < 3; ++i) lines.Append({{"n", i}});
    EXPECT_EQ(lines.PendingLines(), 3u);
    // Three appends failed but one error is logged, so a long outage does not flood the log.
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot append to"), 1u);

    // remove() deletes the link, not the device behind it. The new link points at a file that does
    // not exist yet, which the next append has to create.
    std::filesystem::remove(file);
    std::filesystem::create_symlink(real, file);
    lines.Append({{"n", 3}});
    EXPECT_EQ(lines.PendingLines(), 0u);
    EXPECT_EQ(Lines(real),
              (std::vector<std::string>{R"({"n":0})", R"({"n":1})", R"({"n":2})", R"({"n":3})"}));
    EXPECT_EQ(log.Count(LogLevel::Info, "appending again, wrote 4 kept lines"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 1u);
}

TEST(JsonLinesFileTest, WhileTheDiskStaysFullMemoryHoldsOnlyTheNewestLines) {
    TempDir data;
    const std::filesystem::path file = data.Path() / "analytics.jsonl";
    std::filesystem::create_symlink("/dev/full", file);
    JsonLinesFile lines(file);
    LogCapture log;
    // Ten appends past the limit leave the pending count at the limit, so memory use stays bounded
    // however long the failure lasts.
    for (std::size_t i = 0; i < JsonLinesFile::kMaxPendingLines + 10; ++i) lines.Append({{"n", i}});
    EXPECT_EQ(lines.PendingLines(), JsonLinesFile::kMaxPendingLines);
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 1u);
}

}  // namespace
}  // namespace mw::test
