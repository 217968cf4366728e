// Pointer and key state across frames, collider press sequences through a fake picker, and the
// automation commands that drive them.
#include <gtest/gtest.h>

#include <map>

#include "platform/core/command_table.h"
#include "platform/input/input.h"
#include "platform/input/input_commands.h"
#include "support/engine_fixture.h"

namespace mw {
namespace {

// Answers a fixed object for every point with x below `split`, another above it.
struct FakePicker : IColliderPicker {
    // Null stands for empty space, and so does a null on the other side; a test sets it to make a
    // pick find nothing.
    SceneObject* left = nullptr;
    SceneObject* right = nullptr;
    // Tests use x = 100 for the left object and 900 for the right one. A point exactly on the
    // split goes right.
    float split = 500;
    // Lets a test prove that a press was delivered without asking the picker at all.
    int calls = 0;
    SceneObject* Pick(glm::vec2 p) override {
        ++calls;
        return p.x < split ? left : right;
    }
};

// Writes each hook into one list shared by all objects, so the order of events between two objects
// can be checked, not just the events of one.
class PointerLog : public Component {
    MW_COMPONENT(PointerLog, Component)
  public:
    // The hooks use it without a null check, so it must be set before the first pointer event
    // reaches the component.
    std::vector<std::string>* log = nullptr;
    std::string name;
    void OnPointerDown() override { log->push_back(name + ":Down"); }
    void OnPointerUp() override { log->push_back(name + ":Up"); }
    void OnPointerUpAsButton() override { log->push_back(name + ":UpAsButton"); }
    void OnPointerEnter() override { log->push_back(name + ":Enter"); }
    void OnPointerExit() override { log->push_back(name + ":Exit"); }
};

class InputTest : public test::EngineTest {
  protected:
    // The scene comes first, since derived fixtures create objects in their own constructors. The
    // module belongs to the engine and is only borrowed.
    InputTest() {
        TestScene();
        input = &engine->GetModule<InputModule>();
    }
    InputModule* input;
};

// A key may change state only once per frame. Applying both events of A together would make the
// press invisible to code that looks once per frame.
TEST_F(InputTest, KeyTransitionsLastOneFrameEvenWhenDownAndUpArriveTogether) {
    input->InjectKey(Key::A, true);
    input->InjectKey(Key::A, false);
    input->InjectKey(Key::S, true);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(Key::A));
    EXPECT_TRUE(Input::GetKey(Key::A));
    EXPECT_FALSE(Input::GetKeyUp(Key::A));
    // The up of A waits, and so does everything queued behind it, to keep the order.
    EXPECT_FALSE(Input::GetKey(Key::S));
    // The up of A and the down of S concern different keys, so both fit into this one frame.
    Step();
    EXPECT_FALSE(Input::GetKeyDown(Key::A));
    EXPECT_FALSE(Input::GetKey(Key::A));
    EXPECT_TRUE(Input::GetKeyUp(Key::A));
    EXPECT_TRUE(Input::GetKeyDown(Key::S));
    Step();
    EXPECT_FALSE(Input::GetKeyUp(Key::A));
    EXPECT_FALSE(Input::GetKeyDown(Key::S));
    EXPECT_TRUE(Input::GetKey(Key::S));
}

TEST_F(InputTest, RepeatedDownWhileHeldIsNotASecondPress) {
    input->InjectKey(Key::R, true);
    Step();
    // Stands for the key repeat of a held key: it must not start a new press, and the key stays
    // held.
    input->InjectKey(Key::R, true);
    Step();
    EXPECT_FALSE(Input::GetKeyDown(Key::R));
    EXPECT_TRUE(Input::GetKey(Key::R));
}

TEST_F(InputTest, TapIsDownOneFrameAndUpTheNext) {
    input->InjectPointer(PointerPhase::Down, {10, 20});
    input->InjectPointer(PointerPhase::Up, {30, 40});
    Step();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_FALSE(Input::GetPointerUp());
    // The position of the Up waits along with it, so the press is seen at (10, 20) and not already
    // at (30, 40).
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(10, 20));
    Step();
    EXPECT_FALSE(Input::GetPointerDown());
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(30, 40));
    Step();
    EXPECT_FALSE(Input::GetPointerUp());
}

TEST_F(InputTest, HoldReleasesAfterItsUnscaledSeconds) {
    // A hold counted on the game clock would never end at time scale 0.
    engine->GetClocks().timeScale = 0;  // the hold runs on real time, not on the game clock
    input->InjectHold({5, 5}, 0.5f);
    Step();
    EXPECT_TRUE(Input::GetPointerDown());
    // Starts at 1 because the frame that reported the press is already part of the hold.
    int heldFrames = 1;
    // The limit of 100 ends the loop if the release never comes, so the test fails and does not
    // hang.
    while (Input::GetPointer() && heldFrames < 100) {
        Step();
        ++heldFrames;
    }
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_NEAR(heldFrames, 31, 1);  // 0.5 s at 60 frames a second, plus the release frame
}

class ColliderPressTest : public InputTest {
  protected:
    ColliderPressTest() {
        a = Make("A");
        b = Make("B");
        picker.left = a;
        picker.right = b;
        input->SetColliderPicker(&picker);
    }
    // Storing the address of log is fine although it is declared last: the constructor body runs
    // after all members have been built.
    SceneObject* Make(const std::string& name) {
        SceneObject& o = engine->CreateObject(name);
        auto& r = o.AddComponent<PointerLog>();
        r.log = &log;
        r.name = name;
        return &o;
    }
    FakePicker picker;
    SceneObject* a;
    SceneObject* b;
    std::vector<std::string> log;
};

TEST_F(ColliderPressTest, Sequences) {
    struct Case {
        const char* name;
        std::vector<std::pair<PointerPhase, float>> events;  // one event per frame, at x
        std::vector<std::string> expected;
    };
    // The object that took the press gets the Up wherever the pointer is, but UpAsButton only if
    // the pointer is over it at that moment. With a release at 900, B is hovered, yet A hears Up
    // and B does not.
    const Case cases[] = {
        {"release over",
         {{PointerPhase::Down, 100}, {PointerPhase::Up, 120}},
         {"A:Enter", "A:Down", "A:Up", "A:UpAsButton"}},
        {"leave then release elsewhere",
         {{PointerPhase::Down, 100}, {PointerPhase::Move, 900}, {PointerPhase::Up, 900}},
         {"A:Enter", "A:Down", "A:Exit", "B:Enter", "A:Up"}},
        {"leave and come back",
         {{PointerPhase::Down, 100},
          {PointerPhase::Move, 900},
          {PointerPhase::Move, 100},
          {PointerPhase::Up, 100}},
         {"A:Enter", "A:Down", "A:Exit", "B:Enter", "B:Exit", "A:Enter", "A:Up", "A:UpAsButton"}},
        {"released off in the up itself",
         {{PointerPhase::Down, 100}, {PointerPhase::Up, 900}},
         {"A:Enter", "A:Down", "A:Exit", "A:Up"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pointer state carries over between cases, yet every list starts with "A:Enter", even
        // after a case that ended over A. A release therefore ends the hover without an Exit.
        log.clear();
        for (auto [phase, x] : c.events) {
            input->InjectPointer(phase, {x, 50});
            // One step per event, so that each is handled in its own frame.
            Step();
        }
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(ColliderPressTest, PressOnNothingAndDestroyedTargetsAreSafe) {
    picker.left = nullptr;
    input->InjectPointer(PointerPhase::Down, {100, 50});
    Step();
    input->InjectPointer(PointerPhase::Up, {100, 50});
    Step();
    EXPECT_TRUE(log.empty());

    input->InjectPointer(PointerPhase::Down, {900, 50});
    Step();
    // B dies between press and release. The module still has it as the pressed object and must
    // drop it: neither Up nor Exit may follow.
    engine->DestroyImmediate(*b);
    // The fake would otherwise go on handing out a pointer to the destroyed object.
    picker.right = nullptr;
    input->InjectPointer(PointerPhase::Up, {900, 50});
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"B:Enter", "B:Down"}));
}

TEST_F(ColliderPressTest, DisabledComponentsAndInactiveObjectsGetNoHooks) {
    a->GetComponent<PointerLog>()->SetEnabled(false);
    input->InjectPointer(PointerPhase::Down, {100, 50});
    input->InjectPointer(PointerPhase::Up, {100, 50});
    // Two frames, one for the down and one for the up that waits behind it.
    Step(2);
    // The fake picker still returns B while it is inactive, so the hooks have to be held back
    // after picking.
    b->SetActive(false);
    input->InjectPointer(PointerPhase::Down, {900, 50});
    input->InjectPointer(PointerPhase::Up, {900, 50});
    Step(2);
    EXPECT_TRUE(log.empty());
}

class InputCommandTest : public ColliderPressTest {
  protected:
    nlohmann::json Run(const nlohmann::json& request) {
        // Runs on every call, so registering the same commands again must leave the table usable.
        RegisterInputCommands();
        const CommandHandler* h = CommandTable::Global().Find(request.at("cmd").get<std::string>());
        // Not a CommandError, so an unregistered command cannot pass for one of the refusals
        // expected below.
        if (!h) throw std::runtime_error("no command");
        return (*h)(*engine, request);
    }
};

// The target comes from the object path, so no Enter or Exit appears: those follow from picking,
// which is never asked.
TEST_F(InputCommandTest, PressColliderSendsDownThenUpWithoutThePicker) {
    Run({{"cmd", "press_collider"}, {"path", "B"}});
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"B:Down"}));
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"B:Down", "B:Up", "B:UpAsButton"}));
    EXPECT_EQ(picker.calls, 0);
    EXPECT_FALSE(Input::GetPointerDown());
}

TEST_F(InputCommandTest, KeysTapsAndRefusals) {
    // Key names work in either case: "s" here and "S" further down both mean Key::S.
    Run({{"cmd", "key_down"}, {"key", "s"}});
    Run({{"cmd", "tap"}, {"x", 100}, {"y", 50}});
    Step();
    EXPECT_TRUE(Input::GetKeyDown(Key::S));
    EXPECT_TRUE(Input::GetPointerDown());
    // The tap's up is still waiting from the first frame. This key up joins the queue behind it,
    // and both apply in the next step because they concern different inputs.
    Run({{"cmd", "key_up"}, {"key", "S"}});
    Step();
    EXPECT_TRUE(Input::GetKeyUp(Key::S));
    EXPECT_EQ(log, (std::vector<std::string>{"A:Enter", "A:Down", "A:Up", "A:UpAsButton"}));

    // Four kinds of refusal: an unknown key, an object that does not exist, a tap without y, and a
    // hold of negative length. Each must reach the caller as a CommandError.
    EXPECT_THROW(Run({{"cmd", "key_down"}, {"key", "NoSuchKey"}}), CommandError);
    EXPECT_THROW(Run({{"cmd", "press_collider"}, {"path", "Missing"}}), CommandError);
    EXPECT_THROW(Run({{"cmd", "tap"}, {"x", 1}}), CommandError);
    EXPECT_THROW(Run({{"cmd", "hold"}, {"x", 1}, {"y", 1}, {"seconds", -1}}), CommandError);
}

}  // namespace
}  // namespace mw
