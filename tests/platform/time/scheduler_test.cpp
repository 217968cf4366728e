/*
 * Tests the delayed and repeating calls that components make through Invoke and InvokeRepeating,
 * which run on the scaled game clock. Steps are 1/60 s unless a test passes a length, so the
 * expected counts follow from the delay, the period and the time scale. Calls are keyed by
 * component and name, which the cancellation tests rely on. The remaining tests cover calls made
 * from inside calls, ordering within a long frame and the end of a component's life.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/time/scheduler.h"
#include "platform/time/timing_fixture.h"

namespace mw::test {
namespace {

class SchedulerTest : public TimingTest {};

struct ScaleCase {
    float timeScale;
    int framesUntilCall;  // -1: never within 120 frames
};

class InvokeUnderTimeScale : public SchedulerTest, public ::testing::WithParamInterface<ScaleCase> {};

// A delayed call follows the game clock: twice as fast at scale 2, never at scale 0.
TEST_P(InvokeUnderTimeScale, FiresWhenTheGameClockReachesTheDelay) {
    const ScaleCase c = GetParam();
    Host& h = MakeHost();
    SetTimeScale(c.timeScale);
    int calls = 0, firedAt = -1;
    h.Invoke("SpecialEnd", 0.5f, [&] {
        ++calls;
        firedAt = static_cast<int>(GetClocks().frameCount);
    });
    const int start = static_cast<int>(GetClocks().frameCount);
    for (int i = 0; i < 120; ++i) {
        // The name stays pending up to the frame that makes the call and is dropped once the call
        // is made; at scale 0 it remains pending throughout.
        EXPECT_EQ(h.IsInvoking("SpecialEnd"), calls == 0);
        Step();
    }
    if (c.framesUntilCall < 0) {
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(h.IsInvoking("SpecialEnd"));
    } else {
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(firedAt - start, c.framesUntilCall);
        EXPECT_FALSE(h.IsInvoking("SpecialEnd"));
    }
}

// The delay is 0.5 s of game time. Scale 1 needs 30 frames, scale 2 needs 15, scale 0.5 needs 60,
// and at scale 0 the clock stands still.
INSTANTIATE_TEST_SUITE_P(Scales, InvokeUnderTimeScale,
                         ::testing::Values(ScaleCase{1, 30}, ScaleCase{2, 15}, ScaleCase{0.5f, 60},
                                           ScaleCase{0, -1}));

struct RepeatCase {
    float timeScale;
    float delay;
    float period;
    int callsAfterOneSecond;  // 60 frames of 1/60 s, counting a first call made inside InvokeRepeating
};

class RepeatingUnderTimeScale : public SchedulerTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatingUnderTimeScale, CallsOncePerPeriodOfGameTime) {
    const RepeatCase c = GetParam();
    Host& h = MakeHost();
    SetTimeScale(c.timeScale);
    int calls = 0;
    h.InvokeRepeating("Wave", c.delay, c.period, [&] { ++calls; });
    // Checked before the first Step: this call is made inside InvokeRepeating, even at time scale
    // 0.
    EXPECT_EQ(calls, c.delay == 0 ? 1 : 0) << "a zero delay calls at once";
    Step(60);
    EXPECT_EQ(calls, c.callsAfterOneSecond);
    EXPECT_TRUE(h.IsInvoking("Wave"));
}

// Game time after 60 frames divided by the period, plus the immediate call: 1 / 0.1 + 1 = 11, 2 /
// 0.1 + 1 = 21 and 1 / 0.01 + 1 = 101. With a delay of 0.5 and a period of 0.25 the calls come at
// 0.5, 0.75 and 1.0, making 3.
INSTANTIATE_TEST_SUITE_P(Scales, RepeatingUnderTimeScale,
                         ::testing::Values(RepeatCase{1, 0, 0.1f, 11}, RepeatCase{2, 0, 0.1f, 21},
                                           RepeatCase{0, 0, 0.1f, 1}, RepeatCase{1, 0.5f, 0.25f, 3},
                                           // Periods shorter than a frame catch up within the frame.
                                           RepeatCase{1, 0, 0.01f, 101}));

TEST_F(SchedulerTest, CancelByNameLeavesOtherNamesAndComponents) {
    Host& a = MakeHost("A");
    Host& b = MakeHost("B");
    a.Invoke("RemoveLoose", 0.1f, [&] { a.calls.push_back("RemoveLoose"); });
    a.Invoke("Reset", 0.1f, [&] { a.calls.push_back("Reset"); });
    b.Invoke("RemoveLoose", 0.1f, [&] { b.calls.push_back("RemoveLoose"); });
    // Both hosts use this name; cancelling it on A must leave B's call alone.
    a.CancelInvoke("RemoveLoose");
    EXPECT_FALSE(a.IsInvoking("RemoveLoose"));
    EXPECT_TRUE(a.IsInvoking("Reset"));
    EXPECT_TRUE(b.IsInvoking("RemoveLoose"));
    Step(10);
    EXPECT_EQ(a.calls, std::vector<std::string>{"Reset"});
    EXPECT_EQ(b.calls, std::vector<std::string>{"RemoveLoose"});

    a.InvokeRepeating("Ping", 0.1f, 0.1f, [&] { a.calls.push_back("Ping"); });
    a.Invoke("Pong", 0.1f, [&] { a.calls.push_back("Pong"); });
    // Without a name it cancels everything A has pending, the repeating call and the single one
    // alike. The 0.5 s stepped next would otherwise show both.
    a.CancelInvoke();
    Step(30);
    EXPECT_EQ(a.calls, std::vector<std::string>{"Reset"});
    EXPECT_FALSE(a.IsInvoking("Ping"));
}

TEST_F(SchedulerTest, CallsMadeFromCallsAndSelfCancellation) {
    Host& h = MakeHost();
    // Ping and pong re-arm each other, as a blinking material does.
    std::function<void()> ping, pong;
    // Each function needs the other, so both variables are declared first and captured by
    // reference. They must stay alive as long as calls are pending.
    ping = [&] {
        h.calls.push_back("ping");
        h.Invoke("Pong", 0.1f, pong);
    };
    pong = [&] {
        h.calls.push_back("pong");
        h.Invoke("Ping", 0.1f, ping);
    };
    h.Invoke("Ping", 0, ping);
    int waves = 0;
    h.InvokeRepeating("Wave", 0, 0.05f, [&] {
        // Cancels itself from within its third call. The calls fall at 0, 0.05 and 0.1 s, and no
        // fourth may follow although 0.6 s are stepped.
        if (++waves == 3) h.CancelInvoke("Wave");
    });
    Step(37);  // 0.6 s
    // One call every 0.1 s from 0 to 0.6 makes seven, beginning and ending with "ping". The 37th
    // frame gives the last one room for rounding.
    EXPECT_EQ(h.calls, (std::vector<std::string>{"ping", "pong", "ping", "pong", "ping", "pong", "ping"}));
    EXPECT_EQ(waves, 3);
    EXPECT_FALSE(h.IsInvoking("Wave"));
}

TEST_F(SchedulerTest, ZeroDelayFromOnFrameRunsThatFrameButFromACallNextFrame) {
    struct Caller : Component {
        int* calls = nullptr;
        bool armed = true;
        void OnFrame() override {
            // Arms a single time, in the first frame, so later frames do not add calls to the
            // count.
            if (!armed) return;
            armed = false;
            Invoke("Now", 0, [this] {
                ++*calls;
                Invoke("Later", 0, [this] { *calls += 10; });
            });
        }
    };
    int calls = 0;
    Make().AddComponent<Caller>().calls = &calls;
    Step();
    // The outer call was made in the same frame as OnFrame. The inner one waits for the next
    // frame, where it adds 10; otherwise a call that re-arms itself with zero delay could keep one
    // frame going for ever.
    EXPECT_EQ(calls, 1);
    Step();
    EXPECT_EQ(calls, 11);
}

TEST_F(SchedulerTest, DueCallsOfALongFrameRunInDueOrder) {
    Host& h = MakeHost();
    h.Invoke("C", 0.3f, [&] { h.calls.push_back("C"); });
    h.Invoke("A", 0.1f, [&] { h.calls.push_back("A"); });
    h.Invoke("B", 0.1f, [&] { h.calls.push_back("B"); });
    // One frame of 0.5 s makes all three due together. They run by due time, and A comes before B
    // at 0.1 s because it was posted first.
    Step(1, 0.5);
    EXPECT_EQ(h.calls, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(SchedulerTest, CallsEndWithTheirComponentButNotWithDisabling) {
    Host& kept = MakeHost("Kept");
    SceneObject& doomed = Make("Doomed");
    Host& gone = doomed.AddComponent<Host>();
    int keptCalls = 0, goneCalls = 0;
    kept.Invoke("Tick", 0.2f, [&] { ++keptCalls; });
    gone.InvokeRepeating("Tick", 0.1f, 0.1f, [&] { ++goneCalls; });
    kept.SetEnabled(false);
    kept.Owner().SetActive(false);
    // Ten frames are 0.167 s: the repeating call has run once, at 0.1 s, and the kept host's call
    // at 0.2 s is still to come.
    Step(10);
    const int before = goneCalls;
    EXPECT_EQ(before, 1);
    engine->Destroy(doomed);
    Step(30);
    EXPECT_EQ(goneCalls, before);
    EXPECT_EQ(keptCalls, 1) << "inactive and disabled components keep their scheduled calls";
    // The single call has been made and the repeating one was removed with its component, so
    // nothing is left behind.
    EXPECT_EQ(engine->GetModule<Scheduler>().PendingCount(), 0u);
}

TEST_F(SchedulerTest, ANonPositivePeriodRunsOnceAFrameWithAWarning) {
    LogCapture log;
    Host& h = MakeHost();
    int calls = 0;
    h.InvokeRepeating("Spin", 0, 0, [&] { ++calls; });
    Step(5);
    // One call at once and one in each of five frames. A period of 0 cannot be caught up the way
    // short periods are, since the due time would not advance, so it is limited to once a frame.
    // The warning is given once, not per call.
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Scheduler : repeating call \"Spin\""), 1u);
}

}  // namespace
}  // namespace mw::test
