/*
 * Steps an Animator frame by frame and checks its state, the pose it writes, the events it fires
 * and the warnings it logs. The controllers are small state graphs, built in code or read from
 * JSON, and the fixture puts the animator on "Button" with a child "Cap" whose x shows how far the
 * idle clip has run. A frame lasts 1/60 s, and the first one after a start enters the default
 * state at time 0 without advancing it. That is why many tests step an odd number: 31 frames are
 * one to enter and 30, or half a second, to play.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/animation/animation_properties.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/time/timing_fixture.h"

namespace mw::test {
namespace {

// The curves are given in component order, so a single curve animates x and leaves y and z out.
AnimationTrack Track(std::string path, std::string property, std::vector<AnimationCurve> curves) {
    return AnimationTrack{std::move(path), std::move(property), std::move(curves)};
}

// idle (1 s loop, moves "Cap" along x 0 -> 1, event "OnHalf" at 0.5 s)
//   -> down while "pressed" (0.5 s, scales the object's y 1 -> 0.5), back when it is released;
// any state -> bump on the trigger "bump" (0.25 s, event "OnBumped" at its end) -> idle at its end.
std::shared_ptr<AnimatorController> ButtonController() {
    auto c = std::make_shared<AnimatorController>();
    c->Parameters = {{"pressed", AnimatorParameterType::Bool, false},
                     {"bump", AnimatorParameterType::Trigger, false}};
    AnimatorState idle{"idle", {}, 1};
    idle.Clip.Loop = true;
    // The length is set by hand here; down and bump leave it out and get theirs from their last
    // key or event, 0.5 s and 0.25 s.
    idle.Clip.Length = 1;
    idle.Clip.Tracks = {Track("Cap", "localPosition", {AnimationCurve::Linear(0, 0, 1, 1)})};
    idle.Clip.Events = {{0.5f, "OnHalf"}};
    AnimatorState down{"down", {}, 1};
    // The first curve holds x at 1 for the sole purpose of making the second one y. The empty path
    // means the animator's own object.
    down.Clip.Tracks = {Track(
        "", "localScale", {AnimationCurve::Constant(0, 0.5f, 1), AnimationCurve::Linear(0, 1, 0.5f, 0.5f)})};
    AnimatorState bump{"bump", {}, 1};
    bump.Clip.Events = {{0.25f, "OnBumped"}};
    c->States = {idle, down, bump};
    c->DefaultState = "idle";
    // The flag after the conditions makes a transition wait for the exit time that follows it,
    // counted in clip lengths. Only bump to idle uses it, with no condition, so bump leaves after
    // exactly one play.
    c->Transitions = {
        {"idle", "down", {{"pressed", AnimatorConditionMode::If}}, false, 1},
        {"down", "idle", {{"pressed", AnimatorConditionMode::IfNot}}, false, 1},
        {"Any", "bump", {{"bump", AnimatorConditionMode::If}}, false, 1},
        {"bump", "idle", {}, true, 1},
    };
    return c;
}

// Notes each animation event that reaches its object, in its own list and, if one is set, in an
// outside journal.
class Receiver : public Component {
  public:
    std::vector<std::string> heard;
    // Lets a test go on reading after the component is destroyed, when `heard` is gone with it.
    std::vector<std::string>* journal = nullptr;  // outlives the receiver
    void OnCreate() override {
        AnimationEvents::Add(this, "OnHalf", [this] { Hear("half"); });
        AnimationEvents::Add(this, "OnBumped", [this] { Hear("bumped"); });
    }
    void Hear(const char* what) {
        heard.push_back(what);
        if (journal) journal->push_back(what);
    }
};

class AnimatorTest : public TimingTest {
  protected:
    // The controller is assigned before the first frame, so each test begins with an animator that
    // has not yet entered a state.
    AnimatorTest() : button(Make("Button")), cap(Make("Cap", &button.GetTransform())) {
        animator = &button.AddComponent<Animator>();
        animator->Controller = ButtonController();
    }
    float CapX() const { return cap.GetTransform().LocalPosition().x; }

    // Must stay declared before cap: members are initialised in declaration order, and cap is
    // created under button's transform.
    SceneObject& button;
    SceneObject& cap;
    Animator* animator = nullptr;
};

// Walks idle to down and back, checking normalised time against the pose. 75 frames of the 1 s
// loop give 1.25, which wraps to a pose of 0.25. In down, 15 frames are 0.25 s of a 0.5 s clip, so
// time is 0.5 and y is halfway from 1 to 0.5, at 0.75.
TEST_F(AnimatorTest, ReachesStatesByParameterAndReportsNormalisedTime) {
    // No state is entered until a frame has run.
    EXPECT_EQ(animator->CurrentStateName(), "");
    Step();
    EXPECT_TRUE(animator->IsInState("idle"));
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0);
    Step(30);
    EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 1e-4);
    EXPECT_NEAR(CapX(), 0.5f, 1e-4);
    Step(45);
    EXPECT_NEAR(animator->NormalizedTime(), 1.25f, 1e-4) << "a looping state's time keeps growing";
    EXPECT_NEAR(CapX(), 0.25f, 1e-4);

    animator->SetBool("pressed", true);
    EXPECT_TRUE(animator->GetBool("pressed"));
    Step();
    EXPECT_TRUE(animator->IsInState("down"));
    EXPECT_FLOAT_EQ(button.GetTransform().LocalScale().y, 1);
    Step(15);
    EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 1e-4);
    EXPECT_NEAR(button.GetTransform().LocalScale().y, 0.75f, 1e-4);
    // 75 frames in down are 1.25 s, or 2.5 lengths of a clip that does not loop.
    Step(60);
    EXPECT_NEAR(animator->NormalizedTime(), 2.5f, 1e-3) << "past its end the clip holds its last pose";
    EXPECT_FLOAT_EQ(button.GetTransform().LocalScale().y, 0.5f);
    EXPECT_TRUE(animator->IsInState("down"));

    animator->SetBool("pressed", false);
    Step();
    EXPECT_TRUE(animator->IsInState("idle"));
}

TEST_F(AnimatorTest, ATriggerIsConsumedByOneTransition) {
    Receiver& r = button.AddComponent<Receiver>();
    // Ten frames stop well short of the idle event at 0.5 s, so "half" cannot slip into the list
    // checked below.
    Step(10);
    animator->SetTrigger("bump");
    // A trigger can be read like a bool: it is true while it waits and false once a transition has
    // used it.
    EXPECT_TRUE(animator->GetBool("bump"));
    Step();
    EXPECT_TRUE(animator->IsInState("bump"));
    EXPECT_FALSE(animator->GetBool("bump"));
    Step(15);  // its exit time (normalised 1) returns it to idle, after its last event
    EXPECT_TRUE(animator->IsInState("idle"));
    EXPECT_EQ(r.heard, std::vector<std::string>{"bumped"});
    Step(20);
    EXPECT_TRUE(animator->IsInState("idle")) << "a consumed trigger does not fire again";

    animator->SetTrigger("bump");
    // Set and reset before any frame runs, so no transition ever sees the trigger.
    animator->ResetTrigger("bump");
    Step();
    EXPECT_TRUE(animator->IsInState("idle"));
}

// Checks who hears an event and how often. The receiver on the animator's own object gets "half"
// at 0.5 s and 1.5 s, the one on another object gets nothing, and an animator without a receiver
// warns once although its event fires twice.
TEST_F(AnimatorTest, EventsCallTheirMethodOnTheSameObjectEveryLoop) {
    std::vector<std::string> sameJournal;
    Receiver& same = button.AddComponent<Receiver>();
    same.journal = &sameJournal;
    Receiver& elsewhere = Make("Elsewhere").AddComponent<Receiver>();
    Step(121);  // 2 s of idle: the event at 0.5 s of each loop
    EXPECT_EQ(same.heard, (std::vector<std::string>{"half", "half"}));
    EXPECT_TRUE(elsewhere.heard.empty());

    LogCapture log;
    SceneObject& deaf = Make("Deaf");
    deaf.AddComponent<Animator>().Controller = ButtonController();
    Step(121);
    EXPECT_EQ(log.Count(LogLevel::Warning, "animation event \"OnHalf\" has no receiver on \"Deaf\""), 1u);

    // Only the receiver is destroyed; the animator plays on through its next event, which must no
    // longer reach the dead component. The journal's 4 are two from the first 121 frames and two
    // from the 121 stepped for "Deaf".
    engine->Destroy(same);
    Step(60);
    EXPECT_EQ(sameJournal.size(), 4u) << "two more loops before the destruction, none after";
}

TEST_F(AnimatorTest, ADisabledAnimatorDoesNotAdvanceAndStartsOverWhenEnabled) {
    Step(31);
    // The pose half a second into the loop, a value that differs from the 0 expected after the
    // restart.
    const float x = CapX();
    animator->SetEnabled(false);
    Step(20);
    // Disabling freezes the pose where it is and does not reset it; the return to 0 comes with the
    // first frame after enabling.
    EXPECT_FLOAT_EQ(CapX(), x);
    animator->SetEnabled(true);
    Step();
    EXPECT_TRUE(animator->IsInState("idle"));
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0);
    EXPECT_FLOAT_EQ(CapX(), 0);
}

TEST_F(AnimatorTest, PlayByNameAndUnknownNames) {
    LogCapture log;
    Step();
    animator->SetBool("pressed", true);  // else down's own transition takes it back to idle
    animator->Play("down", 0.5f);
    Step();
    EXPECT_TRUE(animator->IsInState("down"));
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.5f);
    EXPECT_FLOAT_EQ(button.GetTransform().LocalScale().y, 0.75f);
    animator->Play("nowhere");
    animator->SetBool("missing", true);
    EXPECT_FALSE(animator->GetBool("missing"));
    Step();
    EXPECT_TRUE(animator->IsInState("down"));
    EXPECT_EQ(log.Count(LogLevel::Warning, "no state \"nowhere\""), 1u);
    // Two warnings, one from SetBool and one from GetBool, which reads a missing parameter as
    // false.
    EXPECT_EQ(log.Count(LogLevel::Warning, "parameter \"missing\" does not exist"), 2u);
}

// wait (1 s, nothing posed or fired: an animator there rests) -> go while "ready", or on the
// trigger "kick" from any state; go (0.5 s, moves the object).
std::shared_ptr<AnimatorController> WaitingController() {
    auto c = std::make_shared<AnimatorController>();
    c->Parameters = {{"ready", AnimatorParameterType::Bool, false},
                     {"kick", AnimatorParameterType::Trigger, false}};
    AnimatorState wait{"wait", {}, 1};
    // With no tracks or events to take a length from, the clip needs one set, so that normalised
    // time has something to count against.
    wait.Clip.Length = 1;
    AnimatorState go{"go", {}, 1};
    go.Clip.Tracks = {Track("", "localPosition", {AnimationCurve::Linear(0, 0, 0.5f, 1)})};
    // No DefaultState is named, so the first state in the list, wait, is the one entered.
    c->States = {wait, go};
    c->Transitions = {{"wait", "go", {{"ready", AnimatorConditionMode::If}}, false, 1},
                      {"Any", "go", {{"kick", AnimatorConditionMode::If}}, false, 1}};
    return c;
}

// One way to disturb a resting animator, and the state expected a single frame later.
struct WakeCase {
    const char* change;
    std::function<void(Animator&)> apply;
    const char* stateAfterOneFrame;
};
// Found by GoogleTest through the type's namespace; a failure then prints the change in words
// instead of the struct's raw bytes.
void PrintTo(const WakeCase& c, std::ostream* os) {
    *os << c.change;
}

class RestingAnimatorTest : public AnimatorTest, public ::testing::WithParamInterface<WakeCase> {};

// An animator resting in a still state wakes the frame its parameters or its controller change.
TEST_P(RestingAnimatorTest, WakesTheFrameSomethingChanges) {
    // Replaces the fixture's button controller before its first frame, so the animator starts in
    // wait.
    animator->SetController(WaitingController());
    Step(31);
    EXPECT_TRUE(animator->IsInState("wait"));
    EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 1e-4) << "time moves on while it rests";
    // Exactly one frame follows the change, so an animator that woke a frame late would fail.
    GetParam().apply(*animator);
    Step();
    EXPECT_TRUE(animator->IsInState(GetParam().stateAfterOneFrame)) << animator->CurrentStateName();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RestingAnimatorTest,
    ::testing::Values(WakeCase{"bool", [](Animator& a) { a.SetBool("ready", true); }, "go"},
                      WakeCase{"trigger", [](Animator& a) { a.SetTrigger("kick"); }, "go"},
                      WakeCase{"trigger reset",
                               [](Animator& a) {
                                   a.SetTrigger("kick");
                                   // Wakes the animator with nothing left to act on, so it must
                                   // stay in wait.
                                   a.ResetTrigger("kick");
                               },
                               "wait"},
                      WakeCase{"play", [](Animator& a) { a.Play("go"); }, "go"},
                      WakeCase{"controller edited and built again",
                               [](Animator& a) {
                                   AnimatorController& c = *a.Controller;
                                   // The new transition has no condition and an exit time of 0.25,
                                   // which the 0.5 already reached has passed, so it fires on the
                                   // next frame.
                                   c.Transitions.push_back({"wait", "go", {}, true, 0.25f});
                                   // Build makes the edited transition list take effect.
                                   c.Build();
                               },
                               "go"},
                      WakeCase{"controller replaced", [](Animator& a) { a.Controller = ButtonController(); },
                               "idle"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "trigger
        // reset" becomes trigger_reset.
        std::string name = info.param.change;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Registers a property of its own and checks that tracks reach it by name. The part after the
// colon arrives as the argument, so "probe:2" on Cap with the value 7 is written down as
// "Cap:2=7".
TEST_F(AnimatorTest, TracksWriteThroughTheRegisteredProperties) {
    std::vector<std::string> writes;
    AnimationProperties::Register("probe", [&](Transform& t, std::string_view arg, std::span<const float> v) {
        writes.push_back(t.Owner().Name() + ":" + std::string(arg) + "=" +
                         std::to_string(static_cast<int>(v[0])));
    });
    // A child of the button, since track paths are followed from the animator's object.
    SceneObject& lid = Make("Lid", &button.GetTransform());
    auto c = std::make_shared<AnimatorController>();
    AnimatorState s{"open", {}, 1};
    s.Clip.Length = 1;
    // Two good tracks come first, then one with an unknown property and one with a path that leads
    // nowhere. Each bad one is logged and skipped, and the good ones still write: a value of 0 for
    // "active" switches Lid off.
    s.Clip.Tracks = {Track("Lid", "active", {AnimationCurve::Constant(0, 1, 0)}),
                     Track("Cap", "probe:2", {AnimationCurve::Constant(0, 1, 7)}),
                     Track("Cap", "unknown", {AnimationCurve::Constant(0, 1, 7)}),
                     Track("Gone/Away", "localScale", {AnimationCurve::Constant(0, 1, 3)})};
    c->States = {s};
    LogCapture log;
    animator->SetController(c);
    Step();
    EXPECT_FALSE(lid.ActiveSelf());
    EXPECT_EQ(writes, std::vector<std::string>{"Cap:2=7"});
    EXPECT_EQ(log.Count(LogLevel::Warning, "no animated property \"unknown\""), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "has no object at \"Gone/Away\""), 1u);
    // More frames play the same broken track again, and the warning must not repeat with them.
    Step(3);
    EXPECT_EQ(log.Count(LogLevel::Warning, "no animated property"), 1u) << "reported once";
}

// Reads a controller from JSON with one good transition and one to a state that does not exist.
// The bad one is reported as an error and dropped, leaving 1 of 2, and the rest of the controller
// still works.
TEST_F(AnimatorTest, LoadsFromAnAssetFileAndReportsBrokenTransitions) {
    assets.WriteJson("data/animators/stop.asset.json", nlohmann::json::parse(R"({
        "type": "AnimatorController",
        "Parameters": [{"Name": "done", "Type": "Bool"}],
        "States": [
            {"Name": "hidden", "Clip": {"Tracks": [{"Path": "", "Property": "localScale",
                "Curves": [{"keys": [{"time": 0, "value": 0}]}]}]}},
            {"Name": "marble_stop_anim", "Clip": {"Length": 0.5, "Tracks": [{"Path": "", "Property": "localScale",
                "Curves": [{"keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1}]}]}]}}],
        "Transitions": [
            {"From": "hidden", "To": "marble_stop_anim", "Conditions": [{"Parameter": "done", "Mode": "If"}]},
            {"From": "hidden", "To": "nowhere", "Conditions": [{"Parameter": "done"}]}]
    })"));
    LogCapture log;
    auto c = engine->Assets().Load<AnimatorController>("data/animators/stop");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->States.size(), 2u);
    EXPECT_EQ(c->ResolvedTransitions().size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "names an unknown state"), 1u);
    // The single key of hidden lies at time 0, so the clip has no length. Its normalised time is
    // then reported as 1 instead of being divided by zero.
    EXPECT_FLOAT_EQ(c->StateLength(0), 0);

    animator->SetController(c);
    Step();
    EXPECT_TRUE(animator->IsInState("hidden"));
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1) << "a clip of no length has played at once";
    animator->SetBool("done", true);
    // One frame to take the transition and 30 to play the 0.5 s clip, which brings x from 0 to its
    // end value of 1.
    Step(31);
    EXPECT_TRUE(animator->IsInState("marble_stop_anim"));
    EXPECT_NEAR(button.GetTransform().LocalScale().x, 1, 1e-4);
}

}  // namespace
}  // namespace mw::test
