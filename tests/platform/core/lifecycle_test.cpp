// Hook order across creation, first frame, physics steps and frames; activation; destruction.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/engine_fixture.h"

namespace mw::test {
namespace {

// Gives the tests labelled Recorders that note their hooks as "label:Hook" in one shared journal,
// so order across several objects can be compared as a single list.
class LifecycleTest : public EngineTest {
protected:
    // Label and journal are set only after AddComponent has returned. On an active object Create
    // and Enable have already run by then and are missing from the journal under this label; on an
    // inactive one they run later and do show up.
    Recorder& Add(SceneObject& o, const std::string& label) {
        auto& r = o.AddComponent<Recorder>();
        r.label = label;
        r.journal = &journal;
        return r;
    }
    std::size_t Count(const std::string& entry) const { return std::count(journal.begin(), journal.end(), entry); }
};

TEST_F(LifecycleTest, FirstFrameRunsCreateStartPhysicsFrameLateInOrder) {
    TestScene();
    // The recorder is added before the journal is attached, so attach it through the default journal.
    Recorder::defaultJournal = &journal;
    auto& r = engine->CreateObject("A").AddComponent<Recorder>();
    // The default is static and points into this test, so it is cleared once the Recorder exists.
    // Left set, it would lead a Recorder of a later test to a journal that is gone.
    Recorder::defaultJournal = nullptr;
    r.journal = &journal;
    // No frame has run yet: on an active object AddComponent calls both hooks before it returns,
    // while Start waits for the next frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"r:Create", "r:Enable"}));
    journal.clear();
    Step(1, 0.02);  // exactly one physics step
    EXPECT_EQ(journal, (std::vector<std::string>{"r:Start", "r:Physics", "r:Frame", "r:Late"}));
}

struct ScaleCase {
    float timeScale;
    int frames;
    int expectedPhysicsSteps;
};

class PhysicsStepCount : public LifecycleTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(PhysicsStepCount, FollowsGameTime) {
    const ScaleCase c = GetParam();
    TestScene();
    Add(engine->CreateObject("A"), "r");
    engine->GetClocks().timeScale = c.timeScale;
    Step(c.frames, 1.0 / 60.0);
    EXPECT_EQ(Count("r:Physics"), static_cast<std::size_t>(c.expectedPhysicsSteps));
    // Frame hooks follow the frames stepped, not game time: at scale 0 there are still 60 of them
    // and no physics step.
    EXPECT_EQ(Count("r:Frame"), static_cast<std::size_t>(c.frames));
    EXPECT_NEAR(engine->GetClocks().now, c.frames / 60.0 * c.timeScale, 1e-9);
}

// 60 frames of 1/60 s is one second: 50 steps of 0.02 s at scale 1, none at 0, 150 at 3.
INSTANTIATE_TEST_SUITE_P(TimeScales, PhysicsStepCount,
                         ::testing::Values(ScaleCase{0, 60, 0}, ScaleCase{1, 60, 50}, ScaleCase{3, 60, 150}));

TEST_F(LifecycleTest, PhysicsStepsPerFrameAreCapped) {
    TestScene();
    Add(engine->CreateObject("A"), "r");
    // A full second asks for 50 steps of 0.02 s. The cap bounds that work, since a slow frame that
    // had to catch up completely could make the next one slower still.
    Step(1, 1.0);  // a one-second hitch
    EXPECT_EQ(Count("r:Physics"), static_cast<std::size_t>(engine->GetClocks().maxPhysicsStepsPerFrame));
}

TEST_F(LifecycleTest, InactiveObjectsGetNoHooksAndAreCreatedOnFirstActivation) {
    TestScene();
    SceneObject& parent = engine->CreateObject("Parent");
    parent.SetActive(false);
    // The child itself is active; its parent alone holds its hooks back.
    SceneObject& child = engine->CreateObject("Child", &parent.GetTransform());
    Add(child, "c");
    Step(3);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(child.ActiveInHierarchy());

    parent.SetActive(true);
    // Checked before any Step: the SetActive call on the parent reaches the child and runs both
    // hooks before it returns.
    EXPECT_EQ(journal, (std::vector<std::string>{"c:Create", "c:Enable"}));
    Step(1);
    EXPECT_EQ(Count("c:Start"), 1u);
    parent.SetActive(false);
    EXPECT_EQ(journal.back(), "c:Disable");
    journal.clear();
    Step(2);
    EXPECT_TRUE(journal.empty());
    parent.SetActive(true);
    Step(1);
    EXPECT_EQ(Count("c:Create"), 0u);  // created once only
    EXPECT_EQ(Count("c:Start"), 0u);
    EXPECT_EQ(Count("c:Enable"), 1u);
}

TEST_F(LifecycleTest, DisabledComponentStartsWhenFirstEnabled) {
    TestScene();
    auto& r = Add(engine->CreateObject("A"), "r");
    // Switched off before its first frame, so Start is still owed. It has to wait for
    // SetEnabled(true) and then run once, ahead of the first Frame.
    r.SetEnabled(false);
    Step(2);
    EXPECT_EQ(Count("r:Start"), 0u);
    EXPECT_EQ(Count("r:Frame"), 0u);
    r.SetEnabled(true);
    Step(1);
    EXPECT_EQ(Count("r:Start"), 1u);
    EXPECT_EQ(Count("r:Frame"), 1u);
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameChildrenFirst) {
    TestScene();
    SceneObject& parent = engine->CreateObject("Parent");
    SceneObject& child = engine->CreateObject("Child", &parent.GetTransform());
    Add(parent, "p");
    Add(child, "c");
    Step(1);
    // A Ref turns false when its target goes, so it can be asked after the Step. The plain
    // references parent and child dangle by then and must not be used.
    Ref<SceneObject> parentRef(parent), childRef(child);
    Ref<Recorder> recorderRef(child.GetComponent<Recorder>());
    journal.clear();

    engine->Destroy(parent);
    EXPECT_TRUE(parentRef);  // still there until the frame ends
    EXPECT_TRUE(engine->FindAll<Recorder>().empty());  // but no longer found
    Step(1);
    // Only the parent was destroyed by name; the child and the child's Recorder go with it.
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recorderRef);
    // Marked objects get no more frame hooks; their OnDestroyed runs children first.
    EXPECT_EQ(journal, (std::vector<std::string>{"c:Disable", "c:Destroyed", "p:Disable", "p:Destroyed"}));
}

TEST_F(LifecycleTest, DestroyTwiceAndDestroyImmediateAreSafe) {
    TestScene();
    SceneObject& a = engine->CreateObject("A");
    Add(a, "a");
    Ref<SceneObject> ref(a);
    // Both Destroy calls only mark the object, and DestroyImmediate then ends it on the spot.
    // After that a dangles, so the test goes on through ref and the journal, and the Step shows
    // that the earlier marks do not destroy it a second time.
    engine->Destroy(a);
    engine->Destroy(a);
    engine->DestroyImmediate(a);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Count("a:Destroyed"), 1u);
    Step(1);
    EXPECT_EQ(Count("a:Destroyed"), 1u);
}

TEST_F(LifecycleTest, StaleHandleDoesNotResolveToSlotReuser) {
    TestScene();
    SceneObject& a = engine->CreateObject("A");
    Ref<SceneObject> stale(a);
    engine->DestroyImmediate(a);
    SceneObject& b = engine->CreateObject("B");  // likely reuses the slot
    EXPECT_FALSE(stale);
    // If B sits in A's old slot, a handle that compared the slot alone would take the two for the
    // same object.
    EXPECT_FALSE(stale == Ref<SceneObject>(b));
}

TEST_F(LifecycleTest, DestroyedComponentAloneLeavesItsObject) {
    TestScene();
    SceneObject& a = engine->CreateObject("A");
    auto& r = Add(a, "a");
    Step(1);
    // Destroying a component spares its object and the other components on it, here the Transform.
    engine->Destroy(r);
    Step(1);
    EXPECT_EQ(a.GetComponent<Recorder>(), nullptr);
    EXPECT_NE(a.GetComponent<Transform>(), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsGameSeconds) {
    TestScene();
    Ref<SceneObject> ref(engine->CreateObject("Effect"));
    // The delay counts game time, so at half speed 0.5 s lasts one real second: 0.9 s is not
    // enough, and 1.1 s in total gives 0.55 game seconds and is.
    engine->Destroy(*ref.Get(), 0.5f);
    engine->GetClocks().timeScale = 0.5f;
    StepSeconds(0.9);  // 0.45 game seconds
    EXPECT_TRUE(ref);
    StepSeconds(0.2);
    EXPECT_FALSE(ref);
}

// Creates a sibling in OnStart and destroys itself in OnFrame.
class Spawner : public Component {
    MW_COMPONENT(Spawner, Component)
public:
    std::vector<std::string>* journal = nullptr;
    // The new object gets no parent, so it outlives its maker, which is destroyed later in the
    // same frame.
    void OnStart() override {
        auto& r = Owner().GetEngine().CreateObject("Spawned").AddComponent<Recorder>();
        r.label = "s";
        r.journal = journal;
    }
    void OnFrame() override { GetEngine().Destroy(Owner()); }
};

TEST_F(LifecycleTest, ObjectsCreatedDuringHooksStartBeforeTheirFirstFrame) {
    TestScene();
    // Stays set through the Step. The Spawner's own journal is left null and handed on as it is,
    // so the spawned Recorder depends on the default to have its hooks noted.
    Recorder::defaultJournal = &journal;
    engine->CreateObject("Maker").AddComponent<Spawner>();
    Step(1);
    Recorder::defaultJournal = nullptr;
    // Created in OnStart of frame 1: created at once, started before the frame step of frame 1.
    // (its label is set after AddComponent, so creation is noted under the default label)
    EXPECT_EQ(journal, (std::vector<std::string>{"r:Create", "r:Enable", "s:Start", "s:Frame", "s:Late"}));
    EXPECT_EQ(engine->FindAll<Spawner>().size(), 0u);
}

TEST_F(LifecycleTest, QuitReachesLiveComponentsOnce) {
    TestScene();
    Add(engine->CreateObject("A"), "a");
    Step(1);
    engine->Shutdown();
    // A repeated shutdown must not tell the components again, so the count stays at 1.
    engine->Shutdown();
    EXPECT_EQ(Count("a:Quit"), 1u);
}

}  // namespace
}  // namespace mw::test
