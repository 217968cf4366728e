/*
 * Drives single tweens through the engine's frame steps and checks the values they write, when
 * they start and how they end. Most cases animate Host::value over one second, which is 60 frames,
 * so an expected value follows from frames / 60 and the ease. Eases and loop modes are checked
 * through parameter tables; the other tests each cover one rule, such as when the start value is
 * read, what a kill leaves behind or what happens when the target is destroyed. Handles stay
 * usable after their tween has ended, so the tests can query them at any time.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/transform.h"
#include "platform/time/timing_fixture.h"
#include "platform/tween/animation_curve.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_runner.h"

namespace mw::test {
namespace {

class TweenTest : public TimingTest {
  protected:
    // A float tween of host.value from its current value to `to`.
    TweenHandle TweenValue(Host& h, float to, float duration) {
        // No ease is set here, so a caller that needs straight-line values has to add
        // SetEase(Ease::Linear).
        return Tween::To<float>(
            &h, [&h] { return h.value; }, [&h](float v) { h.value = v; }, to, duration);
    }
};

// The end value is a column of its own because not every ease finishes at the target: a flash with
// an even count returns to the start.
struct EaseCase {
    const char* name;
    Ease ease;
    float q1, half, q3;  // hand-computed values at 0.25, 0.5 and 0.75 of the duration
    float end;
};

class EaseTable : public TweenTest, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(EaseTable, ValuesAtChosenTimes) {
    const EaseCase c = GetParam();
    Host& h = MakeHost();
    TweenHandle t = TweenValue(h, 1, 1);
    // Flash needs a count and Curve needs an actual curve, so these two go through other SetEase
    // overloads than the plain enum.
    if (c.ease == Ease::Flash)
        t.SetEase(Ease::Flash, 4);
    else if (c.ease == Ease::Curve)
        t.SetEase(AnimationCurve::EaseInOut(0, 0, 1, 1));
    else
        t.SetEase(c.ease);
    Step(15);
    EXPECT_NEAR(h.value, c.q1, 1e-4);
    Step(15);
    EXPECT_NEAR(h.value, c.half, 1e-4);
    Step(15);
    EXPECT_NEAR(h.value, c.q3, 1e-4);
    Step(15);
    EXPECT_FLOAT_EQ(h.value, c.end);
    EXPECT_FALSE(t.IsActive());
}

// The tween runs from 0 to 1, so each value is the ease itself. InOutQuad, for example, gives 2 *
// 0.25^2 = 0.125 at a quarter and 1 - 2 * 0.25^2 = 0.875 at three quarters.
INSTANTIATE_TEST_SUITE_P(
    Eases, EaseTable,
    ::testing::Values(EaseCase{"Linear", Ease::Linear, 0.25f, 0.5f, 0.75f, 1},
                      EaseCase{"InSine", Ease::InSine, 0.0761205f, 0.2928932f, 0.6173166f, 1},
                      EaseCase{"OutSine", Ease::OutSine, 0.3826834f, 0.7071068f, 0.9238795f, 1},
                      EaseCase{"InOutSine", Ease::InOutSine, 0.1464466f, 0.5f, 0.8535534f, 1},
                      EaseCase{"InQuad", Ease::InQuad, 0.0625f, 0.25f, 0.5625f, 1},
                      EaseCase{"OutQuad", Ease::OutQuad, 0.4375f, 0.75f, 0.9375f, 1},
                      EaseCase{"InOutQuad", Ease::InOutQuad, 0.125f, 0.5f, 0.875f, 1},
                      EaseCase{"OutBounce", Ease::OutBounce, 0.47265625f, 0.765625f, 0.97265625f, 1},
                      // Four flashes: up, down, up, down; an even count ends where it started.
                      EaseCase{"Flash4", Ease::Flash, 1, 0, 1, 0},
                      // Flat tangents at (0,0) and (1,1): 3s^2 - 2s^3.
                      EaseCase{"Curve", Ease::Curve, 0.15625f, 0.5f, 0.84375f, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, DefaultEaseIsOutQuadAndTheStartIsReadAtTheFirstStep) {
    Host& h = MakeHost();
    h.value = 2;
    TweenValue(h, 4, 1);
    h.value = 3;  // before the first step: this is the start value
    Step();
    EXPECT_FLOAT_EQ(h.value, 3 + 1 * EaseValue(Ease::OutQuad, 1 / 60.0f));
    Step(29);
    // OutQuad at half time is 1 - 0.5^2 = 0.75 of the way from 3 to 4. A start read at creation,
    // 2, would give 3.5.
    EXPECT_NEAR(h.value, 3 + 0.75f, 1e-4);
}

// Made during a frame (before the tween pass), a tween does not advance in that frame.
TEST_F(TweenTest, ATweenMadeInOnFrameStartsFromZeroElapsed) {
    // The tween is made inside OnFrame, which comes before the tween pass of the same frame.
    // Clearing armed first makes sure that only one tween is made.
    struct Starter : Component {
        bool armed = false;
        float value = 0;
        void OnFrame() override {
            if (!armed) return;
            armed = false;
            Tween::To<float>(
                this, [this] { return value; }, [this](float v) { value = v; }, 1.0f, 0.5f)
                .SetEase(Ease::Linear);
        }
    };
    Starter& s = Make().AddComponent<Starter>();
    Step();
    s.armed = true;
    Step();
    EXPECT_EQ(s.value, 0);
    // 15 frames are 0.25 s, half of the 0.5 s duration, counted from the frame after the one that
    // made the tween.
    Step(15);
    EXPECT_NEAR(s.value, 0.5f, 1e-4);
}

TEST_F(TweenTest, DelayReadsTheStartValueWhenItEnds) {
    Host& h = MakeHost();
    int completed = 0;
    TweenValue(h, 1, 1).SetEase(Ease::Linear).SetDelay(0.5f).OnComplete([&] { ++completed; });
    Step(10);
    EXPECT_EQ(h.value, 0);
    // Changed at frame 10, while the 30-frame delay still runs. The tween then starts from 0.5,
    // and halfway to 1 is 0.75.
    h.value = 0.5f;
    Step(20 + 30);  // delay over, then half the duration
    EXPECT_NEAR(h.value, 0.75f, 1e-4);
    Step(30);
    EXPECT_FLOAT_EQ(h.value, 1);
    EXPECT_EQ(completed, 1);
    // Further frames must not fire the completion again.
    Step(10);
    EXPECT_EQ(completed, 1);
}

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    // A case with two loops has ended at 2 s, so its value at 2.5 s is the resting value: 1 for
    // Restart, 0 for Yoyo.
    float at1_25, at2_5;  // values 1.25 s and 2.5 s into 1-second linear loops from 0 to 1
    bool activeAfter3s;
    float valueAfter3s;
};

class LoopTable : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopTable, LoopsRestartOrGoBack) {
    const LoopCase c = GetParam();
    Host& h = MakeHost();
    int completed = 0;
    TweenHandle t =
        TweenValue(h, 1, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] { ++completed; });
    Step(75);
    EXPECT_NEAR(h.value, c.at1_25, 1e-4);
    Step(75);
    EXPECT_NEAR(h.value, c.at2_5, 1e-4);
    Step(30);
    EXPECT_EQ(t.IsActive(), c.activeAfter3s);
    EXPECT_NEAR(h.value, c.valueAfter3s, 1e-4);
    // Endless loops never complete by themselves, so the callback count stays 0 for them.
    EXPECT_EQ(completed, c.activeAfter3s ? 0 : 1);
}

// At exactly 3 s RestartForever expects 0, the start of the fourth loop rather than the end of the
// third. For YoyoForever both are 1, since the fourth loop goes back from where the third ended.
INSTANTIATE_TEST_SUITE_P(Loops, LoopTable,
                         ::testing::Values(LoopCase{"Restart2", 2, LoopType::Restart, 0.25f, 1, false, 1},
                                           LoopCase{"Yoyo2", 2, LoopType::Yoyo, 0.75f, 0, false, 0},
                                           LoopCase{"Yoyo3", 3, LoopType::Yoyo, 0.75f, 0.5f, false, 1},
                                           LoopCase{"RestartForever", -1, LoopType::Restart, 0.25f, 0.5f,
                                                    true, 0},
                                           LoopCase{"YoyoForever", -1, LoopType::Yoyo, 0.75f, 0.5f, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, UnscaledTweensRunWhileTheTimeScaleIsZero) {
    Host& scaled = MakeHost("Scaled");
    Host& unscaled = MakeHost("Unscaled");
    TweenValue(scaled, 1, 1).SetEase(Ease::Linear);
    TweenValue(unscaled, 1, 1).SetEase(Ease::Linear).SetUnscaled();
    SetTimeScale(0);
    Step(30);
    EXPECT_EQ(scaled.value, 0);
    EXPECT_NEAR(unscaled.value, 0.5f, 1e-4);
    SetTimeScale(2);
    // 15 frames at scale 2 are 0.5 s of scaled time, while the unscaled tween adds 0.25 s to its
    // earlier 0.5 s.
    Step(15);
    EXPECT_NEAR(scaled.value, 0.5f, 1e-4);
    EXPECT_NEAR(unscaled.value, 0.75f, 1e-4);
}

TEST_F(TweenTest, KillLeavesTheValueCompleteSetsTheEndAndCallsBack) {
    Host& a = MakeHost("A");
    Host& b = MakeHost("B");
    Host& other = MakeHost("Other");
    std::vector<std::string> done;
    TweenValue(a, 1, 1).SetEase(Ease::Linear).OnComplete([&] { done.push_back("a"); });
    // After 30 frames this tween is still in its 5 s delay, and the next one loops forever.
    // Completing has to finish both anyway.
    TweenValue(b, 1, 1).SetEase(Ease::Linear).SetDelay(5).OnComplete([&] { done.push_back("b"); });
    TweenValue(b, 1, 1).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { done.push_back("b-forever"); });
    TweenHandle kept = TweenValue(other, 1, 1).SetEase(Ease::Linear);
    Step(30);
    const float aBefore = a.value;

    // Kill returns how many tweens it ended. Without the second argument the value stays where it
    // was and OnComplete does not run.
    EXPECT_EQ(Tween::Kill(&a), 1);
    Step(10);
    EXPECT_FLOAT_EQ(a.value, aBefore);
    EXPECT_FALSE(Tween::IsTweening(&a));

    b.value = 0.2f;
    EXPECT_EQ(Tween::Kill(&b, true), 2);
    EXPECT_EQ(done, (std::vector<std::string>{"b", "b-forever"}))
        << "completion runs at once, in creation order";
    EXPECT_FALSE(Tween::IsTweening(&b));
    EXPECT_TRUE(kept.IsActive()) << "other targets keep their tweens";

    // Complete acts immediately: the end value is there without another Step.
    kept.Complete();
    EXPECT_FLOAT_EQ(other.value, 1);
    EXPECT_FALSE(kept.IsActive());
    kept.SetDelay(3).Kill();  // calls on an ended handle do nothing
    EXPECT_EQ(engine->GetModule<TweenRunner>().ActiveCount(), 0u);
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweenWithoutTouchingIt) {
    SceneObject& o = Make("Doomed");
    Host& h = o.AddComponent<Host>();
    int sets = 0, completed = 0;
    // The lambdas hold a raw pointer into the component, so a call after its destruction would use
    // a dead object. Counting the setter calls shows whether any came.
    float* value = &h.value;
    TweenHandle t = Tween::To<float>(
                        &h, [value] { return *value; },
                        [value, &sets](float v) {
                            *value = v;
                            ++sets;
                        },
                        1, 1)
                        .OnComplete([&] { ++completed; });
    Step(5);
    const int setsBefore = sets;
    engine->Destroy(o);
    Step(60);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_LE(sets, setsBefore + 1) << "at most the frame of the Destroy call itself";
}

TEST_F(TweenTest, TransformTweens) {
    SceneObject& parent = Make("Parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    SceneObject& child = Make("Child", &parent.GetTransform());
    Transform& t = child.GetTransform();
    t.SetLocalEulerAngles({350, 0, 0});

    // The target is in world space: x goes from the parent's 10 to 12, so halfway is 11 in the
    // world and 11 - 10 = 1 locally.
    Tween::Move(t, {12, 4, 0}, 1).SetEase(Ease::Linear);
    Tween::LocalRotate(t, glm::vec3(10, 0, 0), 1).SetEase(Ease::Linear);
    Tween::Scale(t, 3, 1).SetEase(Ease::Linear);
    Step(30);
    EXPECT_NEAR(t.Position().x, 11, 1e-3);
    EXPECT_NEAR(t.Position().y, 2, 1e-3);
    EXPECT_NEAR(t.LocalPosition().x, 1, 1e-3) << "a world move under a moved parent";
    // 350 -> 10 goes the short way, through 0.
    const glm::vec3 e = t.LocalEulerAngles();
    // The angle may come back just above 0 or just below 360, so the distance to the nearer one is
    // compared.
    EXPECT_NEAR(std::min(e.x, 360 - e.x), 0, 1e-2);
    EXPECT_NEAR(t.LocalScale().y, 2, 1e-4);
    Step(30);
    EXPECT_NEAR(t.LocalEulerAngles().x, 10, 1e-2);

    SceneObject& spinner = Make("Spinner");
    Transform& s = spinner.GetTransform();
    s.SetLocalPosition({2, 0, 0});
    Tween::LocalMove(s, {1, 0, 0}, 0.5f).SetRelative();
    Tween::LocalRotate(s, Transform::EulerToQuat({0, 90, 0}), 0.5f).SetEase(Ease::Linear);
    Step(15);
    const glm::quat half = Transform::EulerToQuat({0, 45, 0});
    // A quaternion and its negative describe the same rotation, hence the absolute value of the
    // dot product.
    EXPECT_NEAR(std::abs(glm::dot(s.LocalRotation(), half)), 1, 1e-4);
    Step(15);
    EXPECT_NEAR(s.LocalPosition().x, 3, 1e-4);
    // A relative Euler turn may go beyond half a turn.
    Tween::LocalRotate(s, glm::vec3(0, 0, 270), 1).SetRelative().SetEase(Ease::Linear);
    // 20 of 60 frames are a third of the turn: 270 / 3 = 90. Taking the short way, -90, would give
    // -30.
    Step(20);
    EXPECT_NEAR(Transform::QuatToEuler(s.LocalRotation()).z, 90, 1e-2);
}

TEST_F(TweenTest, ATweenMadeByACompletionStartsNextFrame) {
    Host& h = MakeHost();
    TweenValue(h, 1, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        TweenValue(h, 0, 0.5f).SetEase(Ease::Linear);
    });
    Step(30);
    // The new tween already exists in this frame. Had it advanced as well, the value would be 1 -
    // 1/30 instead of 1.
    EXPECT_FLOAT_EQ(h.value, 1);
    Step(15);
    EXPECT_NEAR(h.value, 0.5f, 1e-4);
    Step(15);
    EXPECT_NEAR(h.value, 0, 1e-4);
}

TEST_F(TweenTest, ZeroDurationAndBadInput) {
    LogCapture log;
    Host& h = MakeHost();
    int completed = 0;
    TweenValue(h, 5, 0).OnComplete([&] { ++completed; });
    TweenValue(h, 5, -1);
    // Exactly one warning, for the duration of -1. Zero is valid: the tween jumps to its end on
    // the next Step and completes once.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Tween : duration must be"), 1u);
    Step();
    EXPECT_FLOAT_EQ(h.value, 5);
    EXPECT_EQ(completed, 1);
    // A handle that was never bound to a tween accepts the chained calls and stays inactive.
    TweenHandle none;
    EXPECT_FALSE(none.SetEase(Ease::Linear).IsActive());
}

}  // namespace
}  // namespace mw::test
