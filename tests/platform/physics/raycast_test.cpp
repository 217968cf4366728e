// Ray casts: nearest hit, layers, triggers, objects made this frame, and the static facade.
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace mw::test {
namespace {

class RaycastTest : public PhysicsTest {};

TEST_F(RaycastTest, FindsNearestColliderWithPointNormalAndDistance) {
    Box("Near", {0, -1, 0}, {4, 1, 4});
    Box("Far", {0, -5, 0}, {4, 1, 4});
    // Made this frame, before any step: a bumper casts down from its creation hook.
    auto hit = World().Raycast({0.5f, 5, 0}, {0, -2, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->Owner().Name(), "Near");
    EXPECT_NEAR(hit->distance, 5.5f, 1e-4f);
    EXPECT_NEAR(hit->point.y, -0.5f, 1e-4f);
    EXPECT_NEAR(hit->normal.y, 1, 1e-4f);
    EXPECT_EQ(hit->rigidbody, nullptr);
    EXPECT_FALSE(World().Raycast({0.5f, 5, 0}, {0, -1, 0}, 5.4f));  // too short
}

// Physics looks for moved static colliders only after a watched transform moved: a parent's move
// counts for the colliders below it.
TEST_F(RaycastTest, AStaticColliderMovedThroughItsParentIsFoundWhereItWent) {
    SceneObject& holder = engine->CreateObject("Holder");
    SceneObject& shelf = engine->CreateObject("Shelf", &holder.GetTransform());
    shelf.AddComponent<BoxCollider>().SetSize({2, 1, 2});
    Frames(2);
    ASSERT_TRUE(World().Raycast({0, 5, 0}, {0, -1, 0}, 10));
    holder.GetTransform().SetPosition({6, 0, 0});
    Frames(1);
    EXPECT_FALSE(World().Raycast({0, 5, 0}, {0, -1, 0}, 10));
    auto hit = World().Raycast({6, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->Owner().Name(), "Shelf");
}

// The write-back moving a body moves a body below it too; the next sync must carry that one to
// Bullet although no game code moved anything.
TEST_F(RaycastTest, ABodyCarriedBelowAFallingBodyIsFoundWhereItWasCarried) {
    SceneObject& carrier = Marble("Carrier", {0, 10, 0});
    SceneObject& rider = engine->CreateObject("Rider", &carrier.GetTransform());
    rider.GetTransform().SetLocalPosition({3, 0, 0});
    rider.AddComponent<RigidBody>().SetKinematic(true);
    rider.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    Frames(30);
    const glm::vec3 at = rider.GetTransform().Position();
    ASSERT_LT(at.y, 9);
    auto hit = World().Raycast({at.x, at.y, -5}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->Owner().Name(), "Rider");
}

struct MaskCase {
    std::uint32_t mask;
    bool hitTriggers;
    const char* expected;  // nullptr: nothing
};
class RaycastFilters : public RaycastTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(RaycastFilters, SkipLayersOutsideTheMaskAndTriggersUnlessAsked) {
    SceneObject& zone = Zone("Zone", {0, 3, 0}, {2, 1, 2});
    zone.SetLayer(2);
    SceneObject& ui = Box("Button", {0, 1, 0}, {2, 1, 2});
    ui.SetLayer(5);
    Box("Board", {0, -1, 0}, {2, 1, 2});  // layer 0
    auto hit = World().Raycast({0, 10, 0}, {0, -1, 0}, 50, GetParam().mask, GetParam().hitTriggers);
    if (!GetParam().expected) {
        EXPECT_FALSE(hit);
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->Owner().Name(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Masks, RaycastFilters,
                         ::testing::Values(MaskCase{kAllLayers, false, "Button"},
                                           MaskCase{kAllLayers, true, "Zone"},
                                           MaskCase{1u << 0, false, "Board"}, MaskCase{1u << 2, true, "Zone"},
                                           MaskCase{1u << 2, false, nullptr}, MaskCase{0, true, nullptr}));

TEST_F(RaycastTest, SeesBodiesWhereTheyAreNowAndNotDisabledOnes) {
    SceneObject& m = Marble("M", {0, 10, 0});
    Frames(30);  // falling fast: its box from before the step would miss
    const float y = m.GetTransform().Position().y;
    auto hit = World().Raycast({3, y, 0}, {-1, 0, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody, &Body(m));
    EXPECT_NEAR(hit->distance, 3 - 0.25f, 1e-3f);
    m.GetComponent<SphereCollider>()->SetEnabled(false);
    EXPECT_FALSE(World().Raycast({3, y, 0}, {-1, 0, 0}, 10));
}

TEST_F(RaycastTest, FacadeUsesTheCurrentEngine) {
    Box("Board", {0, 0, 0}, {2, 1, 2});
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}));
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, 0, 0}));  // no direction
    Physics::SetGravity({0, -3, 0});
    EXPECT_EQ(Physics::Gravity(), glm::vec3(0, -3, 0));
    EXPECT_EQ(World().Gravity(), glm::vec3(0, -3, 0));
}

TEST_F(RaycastTest, StaticMeshColliderIsHitOnItsTriangles) {
    SceneObject& ramp = engine->CreateObject("Ramp");
    ramp.AddComponent<MeshCollider>().SetMesh({{-2, 0, -2}, {2, 0, -2}, {2, 1, 2}, {-2, 1, 2}},
                                              {0, 1, 2, 0, 2, 3});
    auto hit = World().Raycast({0, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-4f);

    LogCapture capture;
    SceneObject& broken = engine->CreateObject("Broken");
    broken.GetTransform().SetPosition({10, 0, 0});
    broken.AddComponent<MeshCollider>().SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 7});
    EXPECT_FALSE(World().Raycast({10.2f, 5, 0.1f}, {0, -1, 0}, 10));
    Frames(3);
    EXPECT_EQ(capture.Count(LogLevel::Error, "MeshCollider : \"Broken\""), 1u);  // once, not every step
}

}  // namespace
}  // namespace mw::test
