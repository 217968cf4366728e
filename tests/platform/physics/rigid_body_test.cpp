// Bodies: the board-plane lock, rolling, forces, freezing, teleports, drag, gravity and determinism.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <glm/geometric.hpp>

#include "physics_fixture.h"
#include "platform/core/log.h"

namespace mw::test {
namespace {

class RigidBodyTest : public PhysicsTest {};

// A marble held on z = 0 by its constraint rolls down a slope in the xy plane: its z must stay exactly
// 0 (not nearly), even when something pushes it across the board.
TEST_F(RigidBodyTest, MarbleLockedOnBoardPlaneRollsDownSlopeWithZExactlyZero) {
    Box("Slope", {0, 0, 0}, {20, 0.5f, 4}, {0, 0, -20});  // falls towards +x
    SceneObject& m = Marble("M", {-6, 2.9f, 0});
    Body(m).SetConstraints(RigidbodyConstraints::FreezePositionZ);
    Body(m).SetVelocity({0, 0, 3});  // across the board: dropped
    Frames(1);
    Body(m).AddForce({0, 0, 50}, ForceMode::Impulse);
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        ASSERT_EQ(m.GetTransform().Position().z, 0.0f) << "step " << i;
    }
    EXPECT_GT(m.GetTransform().Position().x, -4.0f);
    EXPECT_EQ(Body(m).Velocity().z, 0.0f);
    EXPECT_GT(std::abs(Body(m).AngularVelocity().z), 1.0f);  // rolling, not sliding
}

struct InclineCase {
    float degrees;
};
class RollingOnIncline : public RigidBodyTest, public ::testing::WithParamInterface<InclineCase> {};

// A solid sphere rolling without slipping accelerates at 5/7 · g · sin θ (the other 2/7 spin it up).
// Sliding would give g · sin θ, a wrong inertia 2/3 or so: 5 % tells them apart.
TEST_P(RollingOnIncline, AcceleratesAtFiveSeventhsOfGSinTheta) {
    const float theta = glm::radians(GetParam().degrees);
    SceneObject& slope = Box("Slope", {0, 0, 0}, {60, 1, 4}, {0, 0, -GetParam().degrees});
    slope.GetComponent<BoxCollider>()->SetFriction(1);
    const float r = 0.25f;
    // On the surface at the top: the slope's top face passes through (0, 0.5/cos θ, 0).
    const glm::vec3 down(std::cos(theta), -std::sin(theta), 0);
    const glm::vec3 normal(std::sin(theta), std::cos(theta), 0);
    const glm::vec3 start = glm::vec3(0, 0.5f / std::cos(theta), 0) - down * 20.0f + normal * r;
    SceneObject& m = Marble("M", start, r);
    Body(m).SetAngularDrag(0);
    m.GetComponent<SphereCollider>()->SetFriction(1);
    Frames(30);  // settle the contact, then measure from here
    const float s0 = glm::dot(m.GetTransform().Position() - start, down);
    const float v0 = glm::dot(Body(m).Velocity(), down);
    const int steps = 90;
    Frames(steps);
    const float t = steps * kDt;
    const float s = glm::dot(m.GetTransform().Position() - start, down) - s0;
    const float measured = 2 * (s - v0 * t) / (t * t);
    const float expected = 5.0f / 7.0f * 9.81f * std::sin(theta);
    EXPECT_NEAR(measured, expected, 0.05f * expected);
    // Rolling: the surface speed matches the centre's speed.
    const float spin = std::abs(Body(m).AngularVelocity().z) * r;
    EXPECT_NEAR(spin, glm::length(Body(m).Velocity()), 0.05f * glm::length(Body(m).Velocity()));
}

INSTANTIATE_TEST_SUITE_P(Angles, RollingOnIncline, ::testing::Values(InclineCase{10}, InclineCase{30}));

// A launch kick spins a marble at 50 to 170 rad/s; its limit must hold from the step that follows,
// while a limit above rolling speeds leaves rolling without slipping alone (the test above).
TEST_F(RigidBodyTest, AnAngularVelocityLimitHoldsFromTheNextStep) {
    const struct { float limit, spin, expected; } cases[] = {{20, 150, 20}, {20, 10, 10}, {0, 150, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        SceneObject& m = Marble("Spun" + std::to_string(c.limit) + "_" + std::to_string(c.spin), {40, 40, 0});
        Body(m).SetUseGravity(false);
        Body(m).SetAngularDrag(0);
        Body(m).SetMaxAngularVelocity(c.limit);
        Body(m).SetAngularVelocity(glm::normalize(glm::vec3(1, -2, 3)) * c.spin);
        Frames(1);
        EXPECT_NEAR(glm::length(Body(m).AngularVelocity()), c.expected, 1e-3f * c.expected);
        EXPECT_NEAR(glm::dot(glm::normalize(Body(m).AngularVelocity()), glm::normalize(glm::vec3(1, -2, 3))),
                    1, 1e-5f)
            << "only the size is limited";
        engine->DestroyImmediate(m);
    }
    LogCapture log;
    SceneObject& m = Marble("Bad", {0, 40, 0});
    Body(m).SetMaxAngularVelocity(-1);
    EXPECT_EQ(Body(m).MaxAngularVelocity(), 0);
    EXPECT_TRUE(log.Contains("the angular velocity limit must be 0 or more"));
}

// A queued marble is frozen and moved by tweens: it must land where it is put, keep no velocity from
// the move, and leave a resting marble it lands against asleep.
TEST_F(RigidBodyTest, FrozenBodyMovedByItsTransformTeleportsAndWakesNothing) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& resting = Marble("Resting", {0, 0.25f, 0});
    SceneObject& queued = Marble("Queued", {5, 3, 0});
    Body(queued).SetConstraints(RigidbodyConstraints::FreezeAll);
    Frames(240);
    ASSERT_TRUE(Body(resting).IsSleeping());
    const glm::vec3 restPos = resting.GetTransform().Position();
    EXPECT_EQ(queued.GetTransform().Position(), glm::vec3(5, 3, 0));  // no fall

    const glm::vec3 target(0.45f, 0.25f, 0);  // overlapping the resting marble a little
    queued.GetTransform().SetPosition(target);
    Frames(30);
    EXPECT_EQ(queued.GetTransform().Position(), target);
    EXPECT_EQ(Body(queued).Velocity(), glm::vec3(0));
    EXPECT_TRUE(Body(resting).IsSleeping());
    EXPECT_EQ(resting.GetTransform().Position(), restPos);

    // Released, it falls and rolls again like any body.
    Body(queued).SetConstraints(RigidbodyConstraints::None);
    Frames(30);
    EXPECT_LT(queued.GetTransform().Position().y, 0.26f);
}

// A dynamic body moved by code keeps its velocity; a moved parent carries a child body's collider.
TEST_F(RigidBodyTest, TransformWrittenByCodeTeleportsAndKeepsVelocity) {
    World().SetGravity({0, 0, 0});
    SceneObject& m = Marble("M", {0, 0, 0});
    Body(m).SetVelocity({1, 0, 0});
    Frames(1);
    m.GetTransform().SetPosition({10, 5, 0});
    Frames(1);
    EXPECT_NEAR(m.GetTransform().Position().x, 10 + kDt, 1e-4f);
    EXPECT_NEAR(m.GetTransform().Position().y, 5, 1e-5f);
    EXPECT_NEAR(Body(m).Velocity().x, 1, 1e-5f);
}

struct ForceCase {
    ForceMode mode;
    glm::vec3 input;
    glm::vec3 velocityAfterOneStep;
};
class ForceModes : public RigidBodyTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModes, ChangeVelocityByTheirUnits) {
    World().SetGravity({0, 0, 0});
    SceneObject& m = Marble("M", {0, 0, 0});
    Body(m).SetMass(2);
    Frames(1);
    Body(m).AddForce(GetParam().input, GetParam().mode);
    Frames(1);
    const glm::vec3 v = Body(m).Velocity();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], GetParam().velocityAfterOneStep[i], 1e-4f);
}

// Mass 2, one step of 1/60 s.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModes,
                         ::testing::Values(ForceCase{ForceMode::Force, {120, 0, 0}, {1, 0, 0}},
                                           ForceCase{ForceMode::Acceleration, {0, 60, 0}, {0, 1, 0}},
                                           ForceCase{ForceMode::Impulse, {0, 0, 4}, {0, 0, 2}},
                                           ForceCase{ForceMode::VelocityChange, {3, 0, 0}, {3, 0, 0}}));

TEST_F(RigidBodyTest, ImpulseTorqueSpinsByInverseInertia) {
    World().SetGravity({0, 0, 0});
    SceneObject& m = Marble("M", {0, 0, 0}, 0.5f);
    Frames(1);
    Body(m).AddTorque({0, 0, 1}, ForceMode::Impulse);
    // Solid sphere, 1 kg, r 0.5: I = 0.4 · 0.25 = 0.1.
    EXPECT_NEAR(Body(m).AngularVelocity().z, 10, 1e-3f);
    Body(m).SetConstraints(RigidbodyConstraints::FreezeRotationZ);
    EXPECT_EQ(Body(m).AngularVelocity().z, 0);
    Body(m).AddTorque({0, 0, 1}, ForceMode::Impulse);
    EXPECT_EQ(Body(m).AngularVelocity().z, 0);
}

TEST_F(RigidBodyTest, DragDecaysVelocityExponentiallyPerSecond) {
    World().SetGravity({0, 0, 0});
    SceneObject& m = Marble("M", {0, 0, 0});
    Body(m).SetDrag(0.5f);
    Body(m).SetVelocity({4, 0, 0});
    Frames(60);
    EXPECT_NEAR(Body(m).Velocity().x, 4 * std::exp(-0.5f), 0.02f);
}

// Bullet only re-aims awake bodies; a body asleep when gravity flips must fall the new way on waking.
TEST_F(RigidBodyTest, GravityChangeReachesSleepingAndNonGravityBodiesCorrectly) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& sleeper = Marble("Sleeper", {0, 0.25f, 0});
    SceneObject& floater = Marble("Floater", {5, 4, 0});
    Body(floater).SetUseGravity(false);
    Frames(240);
    ASSERT_TRUE(Body(sleeper).IsSleeping());
    World().SetGravity({0, 9.81f, 0});
    EXPECT_EQ(World().Gravity(), glm::vec3(0, 9.81f, 0));
    EXPECT_TRUE(Body(sleeper).IsSleeping());  // not woken by the change itself
    Body(sleeper).WakeUp();
    Frames(30);
    EXPECT_GT(sleeper.GetTransform().Position().y, 0.5f);
    EXPECT_EQ(floater.GetTransform().Position(), glm::vec3(5, 4, 0));
}

TEST_F(RigidBodyTest, ScaledColliderRestsAtItsScaledRadius) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& m = Marble("M", {0, 3, 0}, 0.25f);
    m.GetTransform().SetLocalScale(glm::vec3(4));
    Frames(120);
    EXPECT_NEAR(m.GetTransform().Position().y, 1.0f, 0.02f);
    m.GetTransform().SetLocalScale(glm::vec3(2));  // shrinks at the next step, then falls to rest
    Frames(120);
    EXPECT_NEAR(m.GetTransform().Position().y, 0.5f, 0.02f);
}

TEST_F(RigidBodyTest, BadValuesAreRefusedWithAnErrorLine) {
    LogCapture capture;
    SceneObject& m = Marble("M", {0, 0, 0});
    Body(m).SetMass(-1);
    Body(m).SetVelocity({NAN, 0, 0});
    m.GetComponent<SphereCollider>()->SetRadius(-2);
    EXPECT_EQ(Body(m).Mass(), 1);
    EXPECT_EQ(m.GetComponent<SphereCollider>()->Radius(), 0.25f);
    EXPECT_TRUE(capture.Contains("RigidBody : mass must be above 0"));
    EXPECT_TRUE(capture.Contains("SphereCollider : radius must be 0 or more"));
    Frames(2);
    EXPECT_TRUE(std::isfinite(m.GetTransform().Position().y));
}

TEST_F(RigidBodyTest, SleepThresholdsDecideWhenASlowBodyFallsAsleep) {
    // A body drifting at 0.3 m/s without gravity or drag: asleep after Bullet's two seconds under its
    // defaults, still awake under thresholds below its speed, including bodies that existed before.
    SceneObject& drifter = Marble("Drifter", {0, 0, 0});
    Body(drifter).SetUseGravity(false);
    Body(drifter).SetVelocity({0.3f, 0, 0});
    Frames(150);
    EXPECT_TRUE(Body(drifter).IsSleeping());

    World().SetSleepThresholds(0.05f, 0.1f);
    SceneObject& slow = Marble("Slow", {0, 5, 0});
    for (SceneObject* o : {&drifter, &slow}) {
        Body(*o).SetUseGravity(false);
        Body(*o).SetVelocity({0.3f, 0, 0});
    }
    Frames(150);
    EXPECT_FALSE(Body(drifter).IsSleeping());
    EXPECT_FALSE(Body(slow).IsSleeping());

    LogCapture capture;
    World().SetSleepThresholds(-1, 0.1f);
    World().SetSleepThresholds(0.05f, NAN);
    EXPECT_EQ(capture.Count("PhysicsWorld : sleep thresholds must be finite"), 2u);
    EXPECT_EQ(World().SleepLinearThreshold(), 0.05f);
    EXPECT_EQ(World().SleepAngularThreshold(), 0.1f);
}

std::array<std::uint32_t, 7> PoseBits(SceneObject& o) {
    const glm::vec3 p = o.GetTransform().Position();
    const glm::quat q = o.GetTransform().Rotation();
    return {std::bit_cast<std::uint32_t>(p.x), std::bit_cast<std::uint32_t>(p.y),
            std::bit_cast<std::uint32_t>(p.z), std::bit_cast<std::uint32_t>(q.x),
            std::bit_cast<std::uint32_t>(q.y), std::bit_cast<std::uint32_t>(q.z),
            std::bit_cast<std::uint32_t>(q.w)};
}

// A body that left the world (a pooled marble) rejoins as a new one would: nothing of its past
// (sleep, spin, the speed Bullet kept) carries over beyond the velocity the component keeps.
// The write-back leaves a body's rotation to be made from the state it keeps; the body leaving the
// world, or its component going, must leave the transform holding that rotation, the one a twin
// whose rotation was read every step has.
class RotationAfterTheBody : public RigidBodyTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RotationAfterTheBody, IsTheLastOneWrittenBack) {
    SceneObject& spun = Marble("Spun", {0, 10, 0});
    SceneObject& twin = Marble("Twin", {5, 10, 0});
    for (SceneObject* o : {&spun, &twin}) Body(*o).SetAngularVelocity({1, 2, 5});
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        (void)twin.GetTransform().Rotation();
    }
    const glm::quat last = twin.GetTransform().Rotation();
    if (GetParam())
        engine->DestroyImmediate(Body(spun));
    else
        Body(spun).SetEnabled(false);
    Frames(3);
    EXPECT_EQ(spun.GetTransform().Rotation(), last);
    EXPECT_NE(last, glm::quat(1, 0, 0, 0));
}
INSTANTIATE_TEST_SUITE_P(Ways, RotationAfterTheBody, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Destroyed" : "Disabled"; });

TEST_F(RigidBodyTest, ABodyRejoiningTheWorldMovesAsAFreshOne) {
    Box("Floor", {0, 0, 0}, {20, 0.5f, 4});
    SceneObject& reused = Marble("Reused", {-3, 3, 0});
    Body(reused).SetMaxAngularVelocity(4);
    Frames(400);
    ASSERT_TRUE(Body(reused).IsSleeping());
    reused.SetActive(false);
    Frames(1);
    reused.GetTransform().SetPositionAndRotation({2, 3, 0}, glm::quat(1, 0, 0, 0));
    Body(reused).SetVelocity({1, 0, 0});
    Body(reused).SetAngularVelocity({0, 0, 0});
    SceneObject& fresh = Marble("Fresh", {2, 3, 0});
    Body(fresh).SetMaxAngularVelocity(4);
    Body(fresh).SetVelocity({1, 0, 0});
    fresh.SetLayer(1);
    reused.SetLayer(2);
    World().SetLayerCollision(1, 2, false);
    reused.SetActive(true);
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        ASSERT_EQ(PoseBits(reused), PoseBits(fresh)) << "step " << i;
    }
}

// A pool makes its copies ready at load, their Bullet bodies built out of the world: a copy's first
// launch must move as a body built on activation does.
TEST_F(RigidBodyTest, APreparedBodyMovesOnItsFirstActivationAsAFreshOne) {
    Box("Floor", {0, 0, 0}, {20, 0.5f, 4});
    SceneObject& prepared = Marble("Prepared", {2, 3, 0});
    prepared.SetActive(false);
    World().Prepare(prepared);
    World().Prepare(prepared);  // twice, as a copy made again might be
    Frames(1);
    SceneObject& fresh = Marble("Fresh", {2, 3, 0});
    for (SceneObject* o : {&prepared, &fresh}) {
        Body(*o).SetMaxAngularVelocity(4);
        Body(*o).SetVelocity({1, 0, 0});
    }
    fresh.SetLayer(1);
    prepared.SetLayer(2);
    World().SetLayerCollision(1, 2, false);
    prepared.SetActive(true);
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        ASSERT_EQ(PoseBits(prepared), PoseBits(fresh)) << "step " << i;
    }
}

// Builds a board of pegs with marbles bouncing through it and returns every marble's pose bits.
// With `after`, the same engine first plays `after` steps of a wider board, then empties its scene.
std::vector<float> RunBoard(int steps, int after = 0) {
    Engine engine;
    engine.GetClocks().fixedDelta = 1.0f / 60.0f;
    if (after > 0) {
        Scene& before = engine.CreateScene("Before");
        for (int i = 0; i < 40; ++i) {
            SceneObject& o = engine.CreateObject("B" + std::to_string(i));
            const auto column = static_cast<float>(i % 8);
            const auto row = static_cast<float>(i / 8);  // NOLINT(bugprone-integer-division): rows of eight
            o.GetTransform().SetPosition({column * 0.7f - 3, row * 0.9f, 0});
            if (i % 3 == 0) o.AddComponent<RigidBody>();
            o.AddComponent<SphereCollider>().SetRadius(0.3f);
        }
        for (int i = 0; i < after; ++i) engine.Tick(1.0 / 60.0);
        for (SceneObject* r : std::vector<SceneObject*>(before.Roots())) engine.Destroy(*r);
        engine.Tick(1.0 / 60.0);
        engine.RestartFixedSteps();  // as a scene load does
    }
    engine.CreateScene("Board");
    for (int i = 0; i < 30; ++i) {
        SceneObject& peg = engine.CreateObject("Peg" + std::to_string(i));
        peg.GetTransform().SetPosition({(i % 6) * 1.1f - 3 + (i / 6 % 2) * 0.5f, (i / 6) * 1.2f, 0});
        peg.GetTransform().SetEulerAngles({0, 0, 45});
        peg.AddComponent<BoxCollider>().SetSize({0.4f, 0.4f, 1});
    }
    SceneObject& floor = engine.CreateObject("Floor");
    floor.GetTransform().SetPosition({0, -2, 0});
    floor.AddComponent<BoxCollider>().SetSize({20, 1, 4});
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < 20; ++i) {
        SceneObject& m = engine.CreateObject("M" + std::to_string(i));
        m.GetTransform().SetPosition({(i % 5) * 0.9f - 2, 7 + (i / 5) * 0.7f, 0});
        auto& rb = m.AddComponent<RigidBody>();
        rb.SetConstraints(RigidbodyConstraints::FreezePositionZ);
        m.AddComponent<SphereCollider>().SetRadius(0.25f);
        m.GetComponent<SphereCollider>()->SetBounciness(0.4f);
        bodies.push_back(&rb);
    }
    for (int i = 0; i < steps; ++i) {
        if (i == 100) bodies[3]->AddTorque({0, 0, 5}, ForceMode::Impulse);
        engine.Tick(1.0 / 60.0);
    }
    std::vector<float> out;
    for (RigidBody* rb : bodies) {
        const glm::vec3 p = rb->GetTransform().Position();
        const glm::quat q = rb->GetTransform().Rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST(PhysicsDeterminism, TwoRunsOfOneSceneGiveBitIdenticalPosesAfter1000Steps) {
    const std::vector<float> a = RunBoard(1000);
    const std::vector<float> b = RunBoard(1000);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // The marbles went somewhere: a run that froze would be trivially identical.
    EXPECT_LT(a[1], 6.0f);
}

// The emptied world is reused for the next scene; nothing the last one left may change how it steps.
TEST(PhysicsDeterminism, ASceneStepsTheSameInAWorldAnotherSceneLeft) {
    const std::vector<float> alone = RunBoard(600);
    for (int after : {1, 250}) {
        SCOPED_TRACE(after);
        const std::vector<float> reused = RunBoard(600, after);
        ASSERT_EQ(alone.size(), reused.size());
        EXPECT_EQ(std::memcmp(alone.data(), reused.data(), alone.size() * sizeof(float)), 0);
    }
}

}  // namespace
}  // namespace mw::test
