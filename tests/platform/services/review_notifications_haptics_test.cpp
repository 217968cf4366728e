/*
 * Exercises the simulated review, notification and haptic services and the event recorder with a
 * hand-driven clock instead of an engine. Services post their answers to the scheduler in
 * ServiceFrames, so a test makes a request, advances frames and then looks at the callback log.
 * Reminders are checked through reminders.json in a temporary folder, which a second service
 * object reopens as a new process would. Haptic calls are followed along two paths at once, the
 * recorder's entries and the rumble callback.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/services/event_recorder.h"
#include "platform/services/simulated_haptics.h"
#include "platform/services/simulated_notifications.h"
#include "platform/services/simulated_review.h"
#include "service_test_support.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

TEST(SimulatedReview, TicketThenStarDialogThenCompletionAndATicketWorksOnce) {
    ServiceFrames f;
    SimulatedReview review(f.scheduler, nullptr, {});
    std::vector<std::string> log;
    ReviewTicket ticket;
    review.RequestReview([&](ReviewTicket t, ReviewError e) {
        log.push_back(std::string("ticket:") + ToString(e));
        ticket = t;
    });
    EXPECT_TRUE(log.empty());
    // A quarter second is 15 frames, enough for the posted ticket answer to arrive; the check
    // before it shows that the callback does not run inside RequestReview.
    f.Seconds(0.25);
    ASSERT_TRUE(ticket);
    review.LaunchReview(ticket, [&](ReviewError e) { log.push_back(std::string("done:") + ToString(e)); });
    // The dialog is up as soon as LaunchReview returns, with no frame in between; what waits is
    // its completion callback.
    ASSERT_NE(review.Screen(), nullptr);
    EXPECT_EQ(review.Screen()->buttons.size(), 6u);
    f.Seconds(5);
    EXPECT_EQ(log.size(), 1u) << "the flow waits for the player";
    // Button indices start at 0 and the rating is one higher, so pressing button 3 gives 4 stars.
    EXPECT_TRUE(review.PressButton(3));
    EXPECT_EQ(review.LastRating(), 4);
    // Lets the posted "done" answer run before the ticket is used again, which fixes the order of
    // the log checked below.
    f.Frame();
    // The ticket was spent by the first launch. The second launch shows no dialog and still
    // answers through its callback, one frame later, with NoTicket.
    review.LaunchReview(ticket, [&](ReviewError e) { log.push_back(std::string("again:") + ToString(e)); });
    EXPECT_EQ(review.Screen(), nullptr);
    f.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"ticket:None", "done:None", "again:NoTicket"}));

    // Scripted before the request it is meant for: the next RequestReview then reports the failure
    // through the same callback instead of handing out a usable ticket.
    review.ScriptRequestFailure();
    review.RequestReview(
        [&](ReviewTicket t, ReviewError e) { log.push_back(std::string("ticket:") + ToString(e)); });
    f.Seconds(0.25);
    EXPECT_EQ(log.back(), "ticket:ServiceUnavailable");
}

TEST(SimulatedNotifications, RemindersAreKeptInTheDataFolderAndInitializeCancelsThem) {
    TempDir data;
    ServiceFrames f;
    f.Seconds(2);
    EventRecorder recorder("reminders", f.clocks);
    {
        // The block ends the first service's life before the file is read. Nothing in it calls
        // Flush or runs a frame, so the reminder must have been saved by the time the service is
        // gone.
        SimulatedNotifications n(f.scheduler, &recorder, data.Path());
        n.Initialize();
        EXPECT_FALSE(std::filesystem::exists(data.Path() / "reminders.json"))
            << "a first start cancels nothing";
        const int id =
            n.Schedule({"Relax with a juicy game!", "New levels are waiting for you with new surprises!",
                        "icon_0", "", "", 300});
        EXPECT_EQ(id, 1);
        LogCapture log;
        // A negative delay is refused with id 0 and one error line. Real ids start at 1, so 0 can
        // mean failure. The refused reminder reaches neither the file nor the recorder, as the
        // counts of one below show.
        EXPECT_EQ(n.Schedule({"t", "x", "", "", "", -5}), 0);
        EXPECT_EQ(log.Count(LogLevel::Error, "SimulatedNotifications"), 1u);
    }
    const auto file = nlohmann::json::parse(ReadText((data.Path() / "reminders.json").string()));
    ASSERT_EQ(file["reminders"].size(), 1u);
    EXPECT_EQ(file["reminders"][0]["title"], "Relax with a juicy game!");
    EXPECT_EQ(file["reminders"][0]["smallIcon"], "icon_0");
    EXPECT_EQ(file["reminders"][0]["delaySeconds"], 300.0);
    // One entry for the whole block: the first Initialize had nothing to cancel and recorded
    // nothing, and the refused reminder left no trace.
    ASSERT_EQ(recorder.Entries().size(), 1u);
    EXPECT_EQ(recorder.Entries()[0]["event"], "schedule");

    // Same folder, new object: the constructor alone loads the pending reminder, before Initialize
    // is called.
    SimulatedNotifications next(f.scheduler, &recorder, data.Path());
    ASSERT_EQ(next.Pending().size(), 1u) << "pending reminders outlive the process";
    next.Initialize();
    // Initialize drops the reminders in memory; Flush brings the file into line now instead of
    // waiting for a later save.
    next.Flush();
    EXPECT_TRUE(next.Pending().empty());
    EXPECT_TRUE(
        nlohmann::json::parse(ReadText((data.Path() / "reminders.json").string()))["reminders"].empty());

    // A file that cannot be read is emptied all the same, so the next start reads a good one.
    std::ofstream(data.Path() / "reminders.json") << "{\"reminders\": [{\"id\": -3}]";
    LogCapture log;
    // The text written above lacks its last closing brace, so parsing it fails. The temporary
    // stream is closed at the end of its own statement, so the whole text is on disk before this
    // constructor runs.
    SimulatedNotifications damaged(f.scheduler, &recorder, data.Path());
    damaged.Initialize();
    damaged.Flush();
    EXPECT_TRUE(
        nlohmann::json::parse(ReadText((data.Path() / "reminders.json").string()))["reminders"].empty());
}

TEST(SimulatedHaptics, PulsesAreRecordedAndRumbledOnlyWhileEnabled) {
    ServiceFrames f;
    EventRecorder recorder("haptics", f.clocks);
    std::vector<float> rumbles;
    // Stores one value per rumble, so the vector's size is the number of rumbles that got through.
    SimulatedHaptics haptics(recorder, [&](float low, float high, int ms) { rumbles.push_back(high); });
    haptics.Play(HapticKind::RigidImpact);
    haptics.SetEnabled(false);
    // While disabled, neither this pulse nor the transient after it leaves a record or a rumble;
    // the calls are dropped, not kept for later.
    haptics.Play(HapticKind::HeavyImpact);
    haptics.PlayTransient(0.5f, 0.9f);
    haptics.SetEnabled(true);
    LogCapture log;
    // Out-of-range values are clamped to 0..1 rather than refused: 1.5 becomes 1.0 and -1.0
    // becomes 0.0. The two corrections in one call share a single warning.
    haptics.PlayTransient(1.5f, -1.0f);
    ASSERT_EQ(recorder.Entries().size(), 2u);
    EXPECT_EQ(recorder.Entries()[0]["kind"], "rigid_impact");
    EXPECT_EQ(recorder.Entries()[1]["event"], "transient");
    EXPECT_EQ(recorder.Entries()[1]["intensity"], 1.0);
    EXPECT_EQ(recorder.Entries()[1]["sharpness"], 0.0);
    EXPECT_EQ(log.Count(LogLevel::Warning, "SimulatedHaptics"), 1u);
    EXPECT_EQ(rumbles.size(), 2u);
}

// Entries kept as words become JSON only when read: they keep their place among the others and the
// moment they were recorded at.
TEST(EventRecorder, WordEntriesKeepTheirOrderAndMomentUntilRead) {
    ServiceFrames f;
    EventRecorder recorder("haptics", f.clocks);
    recorder.RecordWords("pulse", {"kind", "success"});
    // The clocks are moved by hand. With T as the start, the pulse is recorded at T, the next two
    // entries at T + 2, and everything is read at T + 4, hence the "- 4" and "- 2" in the checks.
    f.clocks.unscaledNow += 2;
    f.clocks.frameCount += 5;
    recorder.Record({{"event", "plain"}});
    // The null text selects the number that follows it, so 0.25 and 1 come back as JSON numbers,
    // unlike "success" above, which comes back as a string.
    recorder.RecordWords("transient", {"intensity", nullptr, 0.25}, {"sharpness", nullptr, 1});
    f.clocks.unscaledNow += 2;
    const std::vector<nlohmann::json> unread = recorder.TakeUnread();
    ASSERT_EQ(unread.size(), 3u);
    // Compares the whole object, so an extra or missing field fails too. The service name comes
    // from the recorder's constructor argument.
    EXPECT_EQ(unread[0], (nlohmann::json{{"event", "pulse"},
                                         {"kind", "success"},
                                         {"service", "haptics"},
                                         {"t", f.clocks.unscaledNow - 4},
                                         {"frame", f.clocks.frameCount - 5}}));
    EXPECT_EQ(unread[1]["event"], "plain");
    EXPECT_EQ(unread[2]["intensity"], 0.25);
    EXPECT_EQ(unread[2]["sharpness"], 1.0);
    EXPECT_EQ(unread[2]["t"], f.clocks.unscaledNow - 2);
    // Taking entries moves a read mark without erasing them: a second take is empty while Entries
    // still holds all three.
    EXPECT_TRUE(recorder.TakeUnread().empty());
    EXPECT_EQ(recorder.Entries().size(), 3u);
}

TEST(SimulatedHaptics, RumbleWithoutAnOpenControllerIsANoOp) {
    // Headless: SDL's controller subsystem was never started, and rumbling must not start it.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << "a controller subsystem is running";
    ServiceFrames f;
    EventRecorder recorder("haptics", f.clocks);
    SimulatedHaptics haptics(recorder);  // rumbles through RumbleOpenController
    LogCapture log;
    // SDL keeps its last error text until it is cleared. Starting from an empty one lets the later
    // check show that none of these calls set an error.
    SDL_ClearError();
    RumbleOpenController(1, 1, 100);
    haptics.Play(HapticKind::HeavyImpact);
    haptics.PlayTransient(1, 1);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    EXPECT_STREQ(SDL_GetError(), "");
    EXPECT_EQ(log.Count(""), 0u);
    // The record stays whole without a controller.
    ASSERT_EQ(recorder.Entries().size(), 2u);
    EXPECT_EQ(recorder.Entries()[0]["kind"], "heavy_impact");
    EXPECT_EQ(recorder.Entries()[1]["event"], "transient");
}

}  // namespace
}  // namespace mw::test

namespace mw::test {
namespace {

TEST(SimulatedNotifications, AFailingSaveIsLoggedOnceNotOnEveryAttempt) {
    TempDir data;
    ServiceFrames f;
    data.Write("blocker", "a file where the data folder should be");
    LogCapture log;
    // The data folder's path names an ordinary file, so nothing can be created beneath it and
    // saving fails. The recorder may be null; scheduling works without one.
    SimulatedNotifications n(f.scheduler, nullptr, data.Path() / "blocker");
    for (int i = 0; i < 5; ++i) {
        // Each round makes a fresh change and flushes it, giving five failing saves for the single
        // error line expected below.
        n.Schedule({"t", "x", "", "", "", 60});
        n.Flush();
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "SimulatedNotifications : cannot save"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 1u);
}

}  // namespace
}  // namespace mw::test
