/*
 * Builds sequences of tweens over the value of a Host, steps the engine frame by frame and
 * compares the value, the duration and the recorded events. A frame is 1/60 s, so frame counts
 * stand for times: Step(30) is half a second. The fixture makes linear legs, which keeps the
 * expected values simple fractions, and callbacks that log the frame they ran in. The later tests
 * cover ending early: completing, killing, refused additions and destroyed targets.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/time/timing_fixture.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_runner.h"

namespace mw::test {
namespace {

class SequenceTest : public TimingTest {
  protected:
    // The Host is both the tween's target, which Tween::Kill(&h) looks up, and the object the
    // lambdas refer to, so they must not run once it is gone.
    TweenHandle Linear(Host& h, float to, float duration) {
        return Tween::To<float>(
                   &h, [&h] { return h.value; }, [&h](float v) { h.value = v; }, to, duration)
            .SetEase(Ease::Linear);
    }
    // The frame count is read when the callback runs, not when Note is called, so each entry
    // records its real firing frame.
    std::function<void()> Note(const std::string& tag) {
        return [this, tag] { events.push_back(tag + "@" + std::to_string(GetClocks().frameCount)); };
    }
    std::vector<std::string> events;
};

// Two legs, each reading its start value when it begins: the second starts where the first ended.
TEST_F(SequenceTest, AppendedLegsRunOneAfterTheOtherWithIntervalsAndCallbacks) {
    Host& h = MakeHost();
    h.value = 0.5f;
    SequenceHandle seq = Tween::Sequence(&h);
    // The timeline is leg 0 to 0.5, interval to 1, "mid" at 1 and second leg 1 to 2. The callback
    // inserted at 0.25 adds no length, so the duration is 2 s, or 120 frames.
    seq.AppendCallback(Note("start"))
        .Append(Linear(h, 1, 0.5f).OnComplete(Note("leg1")))
        .AppendInterval(0.5f)
        .AppendCallback(Note("mid"))
        .Append(Linear(h, -1, 1))
        .InsertCallback(0.25f, Note("quarter"));
    seq.OnComplete(Note("done"));
    EXPECT_FLOAT_EQ(seq.Duration(), 2);

    Step();
    EXPECT_EQ(events, std::vector<std::string>{"start@1"});
    Step(14);  // 0.25 s
    EXPECT_NEAR(h.value, 0.75f, 1e-4);
    Step(15);
    EXPECT_FLOAT_EQ(h.value, 1);
    Step(30);  // the interval holds the value
    EXPECT_FLOAT_EQ(h.value, 1);
    Step(30);  // half the second leg: from 1 towards -1
    // From 1 to -1, halfway is 0. A start value read when the sequence was built, 0.5, would give
    // -0.25 here.
    EXPECT_NEAR(h.value, 0, 1e-4);
    Step(30);
    EXPECT_FLOAT_EQ(h.value, -1);
    EXPECT_EQ(events, (std::vector<std::string>{"start@1", "quarter@15", "leg1@30", "mid@60", "done@120"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, JoinAndInsertRunAlongside) {
    Host& a = MakeHost("A");
    Host& b = MakeHost("B");
    Host& c = MakeHost("C");
    SequenceHandle seq = Tween::Sequence();
    // Join starts b together with a. The delay of an inserted tween counts towards the length: 0.5
    // + 0.25 + 1 = 1.75.
    seq.Append(Linear(a, 1, 1)).Join(Linear(b, 2, 0.5f)).Insert(0.5f, Linear(c, 1, 1).SetDelay(0.25f));
    EXPECT_FLOAT_EQ(seq.Duration(), 1.75f);
    Step(30);
    EXPECT_NEAR(a.value, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(b.value, 2);
    EXPECT_EQ(c.value, 0);
    Step(30);  // c starts at 0.5 + 0.25
    EXPECT_NEAR(c.value, 0.25f, 1e-4);
    Step(45);
    EXPECT_FLOAT_EQ(c.value, 1);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, LoopsReplayTheTimelineAndItsCallbacks) {
    Host& h = MakeHost();
    int starts = 0;
    SequenceHandle restart = Tween::Sequence(&h);
    restart.AppendCallback([&] { ++starts; }).Append(Linear(h, 1, 0.5f)).SetLoops(3);
    Step(45);  // 0.75 s: second loop, halfway
    // The second loop runs from 0 again. Had the leg read its start anew, it would go from 1 to 1
    // and show 1 here.
    EXPECT_NEAR(h.value, 0.5f, 1e-4);
    EXPECT_EQ(starts, 2);
    Step(60);
    EXPECT_FLOAT_EQ(h.value, 1);
    EXPECT_EQ(starts, 3);
    EXPECT_FALSE(restart.IsActive());

    Host& y = MakeHost("Yoyo");
    SequenceHandle yoyo = Tween::Sequence(&y);
    yoyo.Append(Linear(y, 1, 0.5f)).Append(Linear(y, 3, 0.5f)).SetLoops(2, LoopType::Yoyo);
    Step(45);  // 0.75 s: second leg, halfway
    EXPECT_NEAR(y.value, 2, 1e-4);
    // The second loop plays backwards: 1.25 s is timeline position 2 - 1.25 = 0.75, the same point
    // as before the turn.
    Step(30);  // 1.25 s: on the way back, in the middle of the second leg
    EXPECT_NEAR(y.value, 2, 1e-4);
    Step(15);  // 1.5 s: back at the end of the first leg
    EXPECT_NEAR(y.value, 1, 1e-4);
    Step(30);
    EXPECT_NEAR(y.value, 0, 1e-4);
    EXPECT_FALSE(yoyo.IsActive());
}

TEST_F(SequenceTest, CompleteRunsWhatIsLeftKillRunsNothing) {
    Host& h = MakeHost();
    SequenceHandle seq = Tween::Sequence(&h);
    seq.Append(Linear(h, 1, 1).OnComplete(Note("leg")))
        .AppendCallback(Note("cb"))
        .Append(Linear(h, 5, 1))
        .OnComplete(Note("done"));
    Step(10);
    // The nested legs also target h, yet the result is 1, because the sequence counts as a whole.
    // What is left runs at once, in timeline order, so the entries all carry frame 10.
    EXPECT_EQ(Tween::Kill(&h, true), 1);
    EXPECT_FLOAT_EQ(h.value, 5);
    EXPECT_EQ(events, (std::vector<std::string>{"leg@10", "cb@10", "done@10"}));

    Host& k = MakeHost("Killed");
    SequenceHandle killed = Tween::Sequence(&k);
    TweenHandle leg = Linear(k, 1, 1).OnComplete(Note("never"));
    killed.Append(leg).AppendCallback(Note("never"));
    Step(30);
    killed.Kill();
    EXPECT_FALSE(leg.IsActive()) << "a sequence takes its tweens with it";
    const float at = k.value;
    Step(60);
    EXPECT_EQ(k.value, at);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(SequenceTest, ACallbackMayKillItsOwnSequence) {
    Host& h = MakeHost();
    SequenceHandle seq = Tween::Sequence(&h);
    // The kill arrives while the sequence is being advanced, at 0.5 s. The leg to 9 must not start
    // after it, so the value stays at 1.
    seq.Append(Linear(h, 1, 0.5f)).AppendCallback([&] { Tween::Kill(&h); }).Append(Linear(h, 9, 0.5f));
    Step(60);
    EXPECT_FLOAT_EQ(h.value, 1);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(engine->GetModule<TweenRunner>().ActiveCount(), 0u);
}

TEST_F(SequenceTest, RefusedAdditionsWarnAndChangeNothing) {
    LogCapture log;
    Host& h = MakeHost();
    TweenHandle running = Linear(h, 1, 1);
    // One frame is enough to start the tween, and a started tween cannot be appended. Appending
    // the sequence to itself is refused too, which makes two warnings.
    Step();
    SequenceHandle seq = Tween::Sequence();
    seq.Append(running);
    seq.Append(seq);
    EXPECT_FLOAT_EQ(seq.Duration(), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Tween : "), 2u);
    EXPECT_TRUE(running.IsActive()) << "it keeps running on its own";
    seq = Tween::Sequence();
    seq.AppendInterval(5);
    Step();
    // The sequence began in the Step above, so its length is fixed at 5.
    seq.AppendInterval(1);
    EXPECT_FLOAT_EQ(seq.Duration(), 5);
    EXPECT_EQ(log.Count(LogLevel::Warning, "already started cannot change"), 1u);
}

TEST_F(SequenceTest, ADestroyedNestedTargetIsSkippedAndADestroyedSequenceTargetEndsIt) {
    SceneObject& doomed = Make("Doomed");
    Host& d = doomed.AddComponent<Host>();
    Host& h = MakeHost("Kept");
    SequenceHandle seq = Tween::Sequence();
    // The sequence has no target of its own, so losing the target of one leg does not end it, and
    // "done" still fires.
    seq.Append(Linear(d, 1, 0.5f)).Append(Linear(h, 1, 0.5f)).OnComplete(Note("done"));
    Step(10);
    engine->Destroy(doomed);
    Step(50);
    EXPECT_FLOAT_EQ(h.value, 1);
    EXPECT_EQ(events.size(), 1u);

    SceneObject& owner = Make("Owner");
    Host& o = owner.AddComponent<Host>();
    // Bound to the Transform, not to the Host that is tweened: destroying the object that owns the
    // target ends the sequence without completing it.
    SequenceHandle bound = Tween::Sequence(&owner.GetTransform());
    bound.Append(Linear(o, 1, 1)).OnComplete(Note("never"));
    Step(10);
    engine->Destroy(owner);
    Step(2);
    EXPECT_FALSE(bound.IsActive());
    Step(60);
    EXPECT_EQ(events.size(), 1u);
}

}  // namespace
}  // namespace mw::test
