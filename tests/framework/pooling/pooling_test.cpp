// Named pools of scene objects, delayed recycling and delayed destruction.
#include <string>

#include "framework/framework_registry.h"
#include "framework/pooling/delayed_destroy.h"
#include "framework/pooling/delayed_pool_recycle.h"
#include "framework/pooling/pooling_manager.h"
#include "platform/core/asset_database.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

using BaseTemplate::DelayedDestroy;
using BaseTemplate::DelayedPoolRecycle;
using BaseTemplate::PoolingManager;

// Fixture in which a scene already holds a PoolingManager and a loaded prefab, so a test can
// create pools at once. The prefab file has to be written before LoadPrefab reads it.
class PoolingTest : public EngineTest {
  protected:
    PoolingTest() {
        RegisterFrameworkTypes();
        assets.WriteJson("prefabs/piece.prefab.json", {{"name", "piece"}});
        TestScene();
        // The component belongs to the object named Pools, so this raw pointer is good only while
        // that object lives. A test that destroys the owner must not use it afterwards.
        pools = &engine->CreateObject("Pools").AddComponent<PoolingManager>();
        model = engine->Assets().LoadPrefab("prefabs/piece");
    }

    PoolingManager* pools = nullptr;
    PrefabRef model;
};

TEST_F(PoolingTest, PoolOfThreeServesNamedInstancesAndGrowsOnlyWhenExtensible) {
    // Both kinds of pool live side by side in one manager under different names, and differ only
    // in how they answer a fourth request.
    for (bool extensible : {false, true}) {
        const std::string name = extensible ? "grows" : "fixed";
        ASSERT_TRUE(pools->CreatePool(name, model, 3, extensible));
        const PoolingManager::Pool* pool = pools->FindPool(name);
        ASSERT_EQ(pool->FreeStack.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // Before anything is handed out, element i of the stack is the instance named i and is
            // inactive. The last element, \"2\", is therefore the top.
            SceneObject& o = pool->FreeStack[static_cast<std::size_t>(i)]->Owner();
            EXPECT_EQ(o.Name(), std::to_string(i));
            EXPECT_FALSE(o.ActiveSelf());
        }
        SceneObject* got[3];
        for (auto& g : got) {
            g = pools->GetInstance(name);
            ASSERT_NE(g, nullptr);
            EXPECT_TRUE(g->ActiveSelf());
        }
        EXPECT_EQ(got[0]->Name(), "2") << "the top of the stack comes out first";
        // Capturing starts here so that the messages looked for come from the fourth request and
        // not from filling the pool.
        LogCapture log;
        SceneObject* fourth = pools->GetInstance(name);
        if (extensible) {
            ASSERT_NE(fourth, nullptr);
            // The names 0 to 2 are in use, so the added instance continues the numbering with 3.
            EXPECT_EQ(fourth->Name(), "3");
            EXPECT_TRUE(log.Contains(
                "No free instance available in pool : grows, but pool is extensible > capacity increased."));
        } else {
            EXPECT_EQ(fourth, nullptr);
            EXPECT_EQ(log.Count(LogLevel::Warning, "No free instance available in pool : fixed"), 1u);
        }
    }
}

TEST_F(PoolingTest, FreedInstanceComesBackFirstAndASecondFreeIsRefused) {
    pools->CreatePool("p", model, 2, false);
    SceneObject* a = pools->GetInstance("p");
    // With two instances, \"1\" is handed out and then pushed back on top of \"0\", so the stack
    // holds two entries again.
    pools->FreeInstance("p", a, false);
    EXPECT_FALSE(a->ActiveSelf());
    LogCapture log;
    // The second free goes through the Transform instead of the object. The instance has already
    // left the active ones, so it is refused; pushing it again would make three entries and let
    // two callers receive the same object.
    pools->FreeInstance("p", &a->GetTransform(), false);
    EXPECT_TRUE(log.Contains("cannot be found in this pool's active instances."));
    EXPECT_EQ(pools->FindPool("p")->FreeStack.size(), 2u) << "listed once";
    EXPECT_EQ(pools->GetInstance<Transform>("p"), &a->GetTransform()) << "freed last, out first";
}

TEST_F(PoolingTest, RefusedRequestsSayWhy) {
    LogCapture log;
    // These three calls have one bad argument apiece: an empty name, a size of zero and a null
    // model.
    EXPECT_FALSE(pools->CreatePool("", model, 3, false));
    EXPECT_FALSE(pools->CreatePool("zero", model, 0, false));
    EXPECT_FALSE(pools->CreatePool("nomodel", nullptr, 3, false));
    EXPECT_TRUE(log.Contains("EMPTY NAME"));
    EXPECT_TRUE(log.Contains("NULL or NEGATIVE size"));
    EXPECT_TRUE(log.Contains("\"nomodel\" has no model object"));
    // A refused creation leaves no entry behind under its name.
    EXPECT_FALSE(pools->CheckPoolExistence("zero"));
    EXPECT_EQ(pools->GetInstance("unknown"), nullptr);
    EXPECT_TRUE(log.Contains("Pool \"unknown\" not found."));
    // The cast gives the null pointer a type, which selects the SceneObject form of FreeInstance.
    pools->FreeInstance("p", static_cast<SceneObject*>(nullptr), false);
    EXPECT_EQ(log.Count(LogLevel::Error, "not freed as a component, or the reverse"), 1u);
}

TEST_F(PoolingTest, DeletedPoolDestroysItsFreeInstancesAndKeepsItsName) {
    pools->CreatePool("p", model, 3, true);
    // Refs are used because they turn false once their object is destroyed, which a raw pointer
    // cannot show. The first holds the handed-out \"2\", the second the still free \"0\" at the
    // bottom of the stack.
    Ref<SceneObject> out(pools->GetInstance("p"));
    Ref<SceneObject> free(&pools->FindPool("p")->FreeStack.front()->Owner());
    pools->DeletePool("p");
    Step();
    EXPECT_FALSE(free) << "free instances are destroyed";
    EXPECT_TRUE(out) << "handed-out ones are left alone";
    // The name stays taken after deletion: requests find no usable pool, yet creating one under
    // the same name is refused as a duplicate.
    EXPECT_TRUE(pools->CheckPoolExistence("p"));
    LogCapture log;
    EXPECT_EQ(pools->GetInstance("p"), nullptr);
    EXPECT_FALSE(pools->CreatePool("p", model, 3, true));
    EXPECT_TRUE(log.Contains("The pool \"p\" does not exist or has been deleted."));
    EXPECT_TRUE(
        log.Contains("A pool with this identifier already exists : p, creation of the pool canceled."));
}

TEST_F(PoolingTest, InstanceDestroyedBehindThePoolsBackIsDropped) {
    pools->CreatePool("p", model, 1, true);
    SceneObject* a = pools->GetInstance("p");
    pools->FreeInstance("p", a, false);
    // The object is destroyed through the engine, so the pool is not told and its stack held that
    // object as its only free entry. Being extensible, the pool can still serve the next request
    // with a live instance.
    engine->Destroy(*a);
    Step();
    SceneObject* b = pools->GetInstance("p");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->ActiveSelf());
}

TEST_F(PoolingTest, DelayedRecycleResetsThenFreesAfterItsDelay) {
    pools->CreatePool("p", model, 1, false);
    SceneObject* o = pools->GetInstance("p");
    auto& recycle = o->AddComponent<DelayedPoolRecycle>();
    int resets = 0;
    recycle.Init(
        "p", [&] { ++resets; }, 0);
    EXPECT_FLOAT_EQ(recycle.FinalRecycleDelay(), 3) << "a delay of 0 takes the default";
    // 2.9 s is just short of the 3 s default; the next 0.2 s bring the total to 3.1 s and past it.
    StepSeconds(2.9);
    EXPECT_TRUE(o->ActiveSelf());
    StepSeconds(0.2);
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(o->ActiveSelf());
    // The pool has one instance and cannot grow, so getting the same object again proves that it
    // was really freed.
    EXPECT_EQ(pools->GetInstance("p"), o) << "back in its pool";
}

TEST_F(PoolingTest, RecycleAfterThePoolsManagerIsGoneDestroysTheInstance) {
    SceneObject& keeper = engine->CreateObject("Elsewhere");
    // The pool is given the transform of another object, so destroying the manager's owner does
    // not take the instance with it and the pending recycle still gets to run.
    pools->CreatePool("p", model, 1, false, &keeper.GetTransform());
    SceneObject* o = pools->GetInstance("p");
    o->AddComponent<DelayedPoolRecycle>().Init("p", nullptr, 0.5f);
    Ref<SceneObject> instance(o);
    engine->Destroy(pools->Owner());
    LogCapture log;
    // 0.6 s passes the 0.5 s delay. With no manager to return to, the instance is destroyed
    // instead of being left active for good.
    StepSeconds(0.6);
    EXPECT_FALSE(instance);
    EXPECT_TRUE(log.Contains("the manager of the pool \"p\" is gone"));
}

TEST_F(PoolingTest, DelayedDestroyGoesOnTheFrameAfterItsTime) {
    SceneObject& o = engine->CreateObject("Effect");
    // The component is added while its object is inactive, so the test covers a delay that begins
    // with activation.
    o.SetActive(false);
    o.AddComponent<DelayedDestroy>();
    o.SetActive(true);
    Ref<SceneObject> ref(&o);
    StepSeconds(2.95);
    EXPECT_TRUE(ref);
    // The total is now 3.05 s, which leaves room for the frame that carries out the destruction
    // after the 3 s are over.
    StepSeconds(0.1);
    EXPECT_FALSE(ref) << "3 s by default";
}

}  // namespace
}  // namespace mw::test
