/*
 * Tests coroutine routines that a component starts and the engine's RoutineRunner resumes frame by
 * frame. StartRoutine runs the body up to its first suspension; after that each Step may resume
 * it, depending on whether it waits for a frame, a clock, a condition or a nested routine. The
 * tests record progress in vectors and counters that outlive the routine. The later ones cover how
 * a routine ends early: stopped, orphaned by its owner, stopping itself or throwing.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/log.h"
#include "platform/time/routine.h"
#include "platform/time/routine_runner.h"
#include "platform/time/timing_fixture.h"

namespace mw::test {
namespace {

class RoutineTest : public TimingTest {
  protected:
    std::uint64_t Frame() const { return GetClocks().frameCount; }
};

// The tag is taken by value so the coroutine frame owns it across suspensions. The log is a
// reference, so the caller's vector must outlive the routine.
Routine WaitGame(double seconds, std::vector<std::string>& log, std::string tag) {
    log.push_back(tag + ":start");
    co_await Wait(seconds);
    log.push_back(tag + ":end");
}

Routine WaitReal(double seconds, std::vector<std::string>& log, std::string tag) {
    log.push_back(tag + ":start");
    co_await WaitRealtime(seconds);
    log.push_back(tag + ":end");
}

TEST_F(RoutineTest, EachClockFollowsItsOwnTimeWhileTheScaleChanges) {
    Host& h = MakeHost();
    std::vector<std::string> log;
    h.StartRoutine(WaitGame(1.0, log, "game"));
    h.StartRoutine(WaitReal(1.0, log, "real"));
    EXPECT_EQ(log, (std::vector<std::string>{"game:start", "real:start"})) << "started synchronously";

    Step(30);  // 0.5 s on both clocks
    SetTimeScale(0);
    Step(29);  // unscaled 0.983 s
    EXPECT_EQ(log.size(), 2u);
    Step(1);  // unscaled 1.0 s; the game clock stands at 0.5 s
    EXPECT_EQ(log.back(), "real:end");
    // Two more seconds of real time pass while the game clock stays at 0.5 s.
    Step(120);
    EXPECT_EQ(log.size(), 3u) << "time scale 0 holds game-clock waits";
    SetTimeScale(2);
    // At scale 2 each frame adds 1/30 s, so 14 frames bring 0.5 to 0.967 and the fifteenth reaches
    // 1.0.
    Step(14);  // game clock 0.967 s
    EXPECT_EQ(log.size(), 3u);
    Step(1);
    EXPECT_EQ(log.back(), "game:end");
}

Routine CountFrames(std::vector<std::uint64_t>& frames, const Clocks& clocks) {
    frames.push_back(clocks.frameCount);
    co_await NextFrame();
    frames.push_back(clocks.frameCount);
    // A zero wait still suspends, so it costs one frame just as NextFrame does.
    co_await Wait(0);
    frames.push_back(clocks.frameCount);
    co_await NextFrame();
    frames.push_back(clocks.frameCount);
}

TEST_F(RoutineTest, NextFrameAndWaitZeroResumeOnTheFollowingFrame) {
    Host& h = MakeHost();
    std::vector<std::uint64_t> frames;
    const std::uint64_t f0 = Frame();
    // Runs synchronously to the first NextFrame, which is why the first recorded frame is f0
    // itself.
    const RoutineId id = h.StartRoutine(CountFrames(frames, GetClocks()));
    EXPECT_TRUE(engine->GetModule<RoutineRunner>().IsRunning(id));
    Step(5);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{f0, f0 + 1, f0 + 2, f0 + 3}));
    EXPECT_FALSE(engine->GetModule<RoutineRunner>().IsRunning(id));
}

TEST_F(RoutineTest, WaitUntilSkipsWhenAlreadyTrueAndPollsOncePerFrame) {
    Host& h = MakeHost();
    bool ready = false;
    int polls = 0;
    std::vector<std::string> log;
    // The references are passed as parameters, not captured. A coroutine lambda's captures live in
    // the lambda object, here a temporary that is gone after this statement, while its parameters
    // are kept in the coroutine frame.
    h.StartRoutine([](bool& r, int& p, std::vector<std::string>& out) -> Routine {
        co_await WaitUntil([] { return true; });
        out.push_back("passed");
        co_await WaitUntil([&] {
            ++p;
            return r;
        });
        out.push_back("ready");
    }(ready, polls, log));
    // No Step has run yet, so a condition that is already true went through without suspending.
    EXPECT_EQ(log, std::vector<std::string>{"passed"});
    // Polls made while reaching the await are taken as a baseline, so the checks below count polls
    // made by frames.
    const int atAwait = polls;
    Step(3);
    EXPECT_EQ(polls - atAwait, 3);
    ready = true;
    Step();
    EXPECT_EQ(log.back(), "ready");
    Step(3);
    // Three polls returned false and one returned true; once satisfied, the condition is not
    // polled again.
    EXPECT_EQ(polls - atAwait, 4);
}

Routine Child(std::vector<std::string>& log, const Clocks& clocks) {
    log.push_back("child:" + std::to_string(clocks.frameCount));
    co_await NextFrame();
    co_await NextFrame();
    log.push_back("child-done:" + std::to_string(clocks.frameCount));
}

// Finishes without suspending; the co_return is what makes this function a coroutine.
Routine Instant(std::vector<std::string>& log) {
    log.push_back("instant");
    co_return;
}

// Awaiting Instant costs no frame, and Child costs its two NextFrame waits. Parent continues in
// the very frame in which Child finishes, so both log start frame + 2.
Routine Parent(std::vector<std::string>& log, const Clocks& clocks) {
    co_await Instant(log);
    log.push_back("after-instant:" + std::to_string(clocks.frameCount));
    co_await Child(log, clocks);
    log.push_back("parent:" + std::to_string(clocks.frameCount));
}

TEST_F(RoutineTest, AwaitedRoutinesRunNestedAndHandBackInTheSameFrame) {
    Host& h = MakeHost();
    std::vector<std::string> log;
    const std::uint64_t f = Frame();
    auto n = [&](std::uint64_t k) { return std::to_string(f + k); };
    h.StartRoutine(Parent(log, GetClocks()));
    Step(4);
    EXPECT_EQ(log, (std::vector<std::string>{"instant", "after-instant:" + n(0), "child:" + n(0),
                                             "child-done:" + n(2), "parent:" + n(2)}));
}

TEST_F(RoutineTest, ResumedInStartOrder) {
    Host& a = MakeHost("A");
    Host& b = MakeHost("B");
    std::vector<std::string> log;
    auto ticker = [](std::vector<std::string>& out, std::string tag) -> Routine {
        for (int i = 0; i < 2; ++i) {
            co_await NextFrame();
            out.push_back(tag);
        }
    };
    b.StartRoutine(ticker(log, "b1"));
    a.StartRoutine(ticker(log, "a"));
    b.StartRoutine(ticker(log, "b2"));
    Step(3);
    // The order follows the starts across hosts: "a" runs between the two routines of B instead of
    // the hosts being served one after the other.
    EXPECT_EQ(log, (std::vector<std::string>{"b1", "a", "b2", "b1", "a", "b2"}));
}

// Sets a flag when the coroutine frame holding it is destroyed.
struct FrameGuard {
    bool* destroyed;
    ~FrameGuard() { *destroyed = true; }
};

// The loop has no exit, so the guard's destructor runs when the routine is stopped from outside
// and its frame is destroyed.
Routine Guarded(bool& destroyed, int& resumes) {
    FrameGuard guard{&destroyed};
    for (;;) {
        co_await NextFrame();
        ++resumes;
    }
}

TEST_F(RoutineTest, StoppedOrOwnerDestroyedRoutinesLoseTheirFrameWithoutResuming) {
    SceneObject& doomed = Make("Doomed");
    Host& owner = doomed.AddComponent<Host>();
    Host& other = MakeHost("Other");
    bool destroyedA = false, destroyedB = false, destroyedC = false;
    int resumesA = 0, resumesB = 0, resumesC = 0;
    const RoutineId a = other.StartRoutine(Guarded(destroyedA, resumesA));
    other.StartRoutine(Guarded(destroyedB, resumesB));
    owner.StartRoutine(Guarded(destroyedC, resumesC));
    // Each of the three counters is now 2.
    Step(2);
    owner.StopRoutine(a);  // not its routine: ignored
    other.StopRoutine(a);
    // Stopping a suspended routine destroys its frame at once, without waiting for a Step.
    EXPECT_TRUE(destroyedA);
    // The object goes during the next Step. In that Step B is resumed a third time, while C stays
    // at 2.
    engine->Destroy(doomed);
    Step();
    EXPECT_TRUE(destroyedC);
    EXPECT_EQ(resumesC, 2) << "no resume in the frame its owner was destroyed";
    other.StopAllRoutines();
    EXPECT_TRUE(destroyedB);
    Step(3);
    EXPECT_EQ(resumesA, 2);
    EXPECT_EQ(resumesB, 3);
    EXPECT_EQ(engine->GetModule<RoutineRunner>().RunningCount(), 0u);
}

TEST_F(RoutineTest, ARoutineMayStopItselfOrDestroyItsOwner) {
    Host& h = MakeHost();
    bool destroyed = false;
    int after = 0;
    h.StartRoutine([](Host& self, bool& d, int& n) -> Routine {
        FrameGuard guard{&d};
        co_await NextFrame();
        // A running coroutine's frame cannot be destroyed under it, so the stop takes effect at
        // the next co_await. That is why n reaches 1 and the second increment is not reached.
        self.StopAllRoutines();
        ++n;  // still runs: the frame goes when it next suspends
        co_await NextFrame();
        ++n;
    }(h, destroyed, after));
    Step(3);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(after, 1);

    SceneObject& o = Make("SelfDestroying");
    Host& k = o.AddComponent<Host>();
    k.StartRoutine([](Engine& e, SceneObject& obj) -> Routine {
        co_await NextFrame();
        // The owner is gone when this returns, but the routine is still executing, so its frame
        // has to last until the next suspension. The body must not use obj from here on.
        e.DestroyImmediate(obj);
        co_await NextFrame();
    }(*engine, o));
    Step(3);
    EXPECT_EQ(engine->GetModule<RoutineRunner>().RunningCount(), 0u);
}

TEST_F(RoutineTest, AnEscapingExceptionEndsTheRoutineWithAnErrorLine) {
    LogCapture log;
    Host& h = MakeHost();
    const RoutineId id = h.StartRoutine([]() -> Routine {
        co_await NextFrame();
        // Thrown while the runner resumes the routine. It must not leave Step; it becomes an error
        // line and the routine counts as finished.
        throw std::runtime_error("boom");
    }());
    Step(2);
    EXPECT_FALSE(engine->GetModule<RoutineRunner>().IsRunning(id));
    EXPECT_EQ(log.Count(LogLevel::Error, "Routine : stopped by an exception: boom"), 1u);
}

}  // namespace
}  // namespace mw::test
