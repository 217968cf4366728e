// Solid contacts: what OnCollisionEnter reports, to whom, how often, and which pairs collide at all.
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace mw::test {
namespace {

class CollisionTest : public PhysicsTest {
  protected:
    CollisionTest() { World().SetGravity({0, 0, 0}); }
};

// A rolling marble hits a waiting (kinematic) one: the waiting one learns the hitter, the hitter's
// speed as the relative velocity (so it can be kicked along by it), and where they touched.
TEST_F(CollisionTest, EnterReportsOtherRelativeVelocityAndContactToBothSides) {
    SceneObject& hitter = Marble("Hitter", {-2, 0, 0});
    SceneObject& waiting = Marble("Waiting", {0, 0, 0});
    Body(waiting).SetKinematic(true);
    ContactLog& wl = Watch(waiting, "waiting");
    ContactLog& hl = Watch(hitter, "hitter");
    Body(hitter).SetVelocity({3, 0, 0});
    Frames(60);
    ASSERT_EQ(wl.collisions.size(), 1u);  // once, though they stay in contact
    ASSERT_EQ(hl.collisions.size(), 1u);
    const Collision& w = wl.collisions[0];
    EXPECT_NEAR(w.relativeVelocity.x, 3, 1e-3f);
    EXPECT_NEAR(w.relativeVelocity.y, 0, 1e-3f);
    ASSERT_GE(w.contactCount, 1);
    EXPECT_NEAR(w.GetContact(0).point.x, -0.25f, 0.06f);
    EXPECT_NEAR(w.GetContact(0).point.y, 0, 1e-3f);
    EXPECT_NEAR(w.GetContact(0).normal.x, 1, 1e-3f);  // from the hitter towards the waiting marble
    EXPECT_LE(w.GetContact(0).separation, 0.001f);
    EXPECT_EQ(w.rigidbody, &Body(hitter));
    EXPECT_EQ(w.thisCollider, waiting.GetComponent<SphereCollider>());
    const Collision& h = hl.collisions[0];
    EXPECT_NEAR(h.relativeVelocity.x, -3, 1e-3f);
    EXPECT_NEAR(h.GetContact(0).normal.x, -1, 1e-3f);
    EXPECT_EQ(waiting.GetTransform().Position(), glm::vec3(0));  // kinematic: not pushed
    EXPECT_LT(Body(hitter).Velocity().x, 0.5f);
}

// Reads the collision inside the hook, where its pointers are valid, and kicks the body along, as a
// waiting marble does when it is hit.
class KickedAlong : public Component {
    MW_COMPONENT(KickedAlong, Component)
  public:
    Collider* other = nullptr;
    RigidBody* otherBody = nullptr;
    void OnCollisionEnter(const Collision& c) override {
        other = c.collider;
        otherBody = c.rigidbody;
        auto* rb = GetComponent<RigidBody>();
        rb->SetKinematic(false);
        rb->SetVelocity(rb->Velocity() + c.relativeVelocity);
    }
};

TEST_F(CollisionTest, HitWaitingMarbleCanBeWokenFromItsHook) {
    SceneObject& hitter = Marble("Hitter", {-2, 0, 0});
    SceneObject& waiting = Marble("Waiting", {0, 0, 0});
    Body(waiting).SetKinematic(true);
    auto& kick = waiting.AddComponent<KickedAlong>();
    Body(hitter).SetVelocity({3, 0, 0});
    Frames(60);
    EXPECT_EQ(kick.other, hitter.GetComponent<SphereCollider>());
    EXPECT_EQ(kick.otherBody, &Body(hitter));
    EXPECT_GT(waiting.GetTransform().Position().x, 1.0f);
    EXPECT_FALSE(Body(waiting).IsKinematic());
}

TEST_F(CollisionTest, MarbleHittingStaticWallReportsToTheWallToo) {
    World().SetGravity({0, -9.81f, 0});
    SceneObject& floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    SceneObject& m = Marble("M", {0, 2, 0});
    Watch(floor, "floor");
    Watch(m, "marble");
    Frames(120);
    EXPECT_EQ(Count("floor:Hit:M"), 1u);
    EXPECT_EQ(Count("marble:Hit:Floor"), 1u);
}

// Kinematic and static shapes pass through each other silently; layers can part anything.
TEST_F(CollisionTest, WhichPairsCollide) {
    SceneObject& a = Marble("A", {-1, 0, 0});
    SceneObject& b = Marble("B", {1, 0, 0});
    Watch(a, "a");
    a.SetLayer(1);
    b.SetLayer(2);
    World().SetLayerCollision(1, 2, false);
    Body(a).SetVelocity({2, 0, 0});
    Body(b).SetVelocity({-2, 0, 0});
    Frames(60);
    EXPECT_TRUE(journal.empty());
    EXPECT_GT(a.GetTransform().Position().x, 0.5f);  // passed through

    SceneObject& k = Marble("K", {5, 0, 0});
    Body(k).SetKinematic(true);
    Watch(k, "k");
    Box("Wall", {5, 0, 0}, {1, 1, 1});
    Frames(5);
    EXPECT_EQ(Count("k:Hit:Wall"), 0u);
}

// A plank that turned freely and was then made kinematic (a part locking into place) is as solid as
// one made kinematic from the start: a marble dropped on it off its centre lands and stays on it.
TEST_F(CollisionTest, ABodyMadeKinematicAfterMovingStillStopsWhatHitsIt) {
    World().SetGravity({0, -9.81f, 0});
    for (const bool fromStart : {true, false}) {
        SceneObject& plank =
            Box(fromStart ? "Fixed" : "Locked", {fromStart ? -20.0f : 20.0f, 0, 0}, {4, 0.4f, 2});
        RigidBody& rb = plank.AddComponent<RigidBody>();
        rb.SetUseGravity(false);
        if (fromStart) rb.SetKinematic(true);
        Frames(2);
        if (!fromStart) {
            rb.SetAngularVelocity({0, 0, 1});
            Frames(5);
            rb.SetKinematic(true);
        }
        const float x = plank.GetTransform().Position().x + 1.5f;
        SceneObject& m = Marble(fromStart ? "OnFixed" : "OnLocked", {x, 2, 0});
        Frames(90);
        EXPECT_GT(m.GetTransform().Position().y, 0) << plank.Name();
    }
}

// Several colliders on one body act as one shape; a contact names the child that was touched.
TEST_F(CollisionTest, CompoundBodyReportsTheChildColliderHit) {
    SceneObject& dumbbell = Marble("Dumbbell", {0, 0, 0}, 0.25f);
    SceneObject& end = engine->CreateObject("End", &dumbbell.GetTransform());
    end.GetTransform().SetLocalPosition({1, 0, 0});
    end.AddComponent<SphereCollider>().SetRadius(0.25f);
    SceneObject& hitter = Marble("Hitter", {1, 3, 0});
    ContactLog& log = Watch(end, "end");
    Watch(dumbbell, "body");
    Body(hitter).SetVelocity({0, -4, 0});
    Frames(60);
    EXPECT_EQ(Count("end:Hit:Hitter"), 1u);
    EXPECT_EQ(Count("body:Hit:Hitter"), 1u);  // the body's object hears its children's contacts
    ASSERT_EQ(log.collisions.size(), 1u);
    EXPECT_NEAR(Body(dumbbell).CenterOfMass().x, 0.5f, 1e-5f);
    EXPECT_GT(std::abs(Body(dumbbell).AngularVelocity().z), 0.1f);  // hit off-centre: it spins
}

}  // namespace
}  // namespace mw::test
