// Trigger zones: enter, stay and exit on both sides, for falling, kinematic, frozen and sleeping bodies,
// moved zones, destroyed and disabled colliders, and who receives the hooks.
#include <gtest/gtest.h>

#include <algorithm>

#include "physics_fixture.h"

namespace mw::test {
namespace {

class TriggerTest : public PhysicsTest {
  protected:
    // The hooks one label received, in order, with consecutive repeats collapsed ("Stay x3").
    std::vector<std::string> Sequence(const std::string& label) const {
        std::vector<std::string> out;
        int repeats = 0;
        for (const auto& j : journal) {
            if (j.rfind(label + ":", 0) != 0) continue;
            std::string hook = j.substr(label.size() + 1);
            if (!out.empty() && out.back() == hook) {
                ++repeats;
                continue;
            }
            if (repeats) out.back() += " x" + std::to_string(repeats + 1);
            repeats = 0;
            out.push_back(hook);
        }
        if (repeats) out.back() += " x" + std::to_string(repeats + 1);
        return out;
    }
    static bool IsStayRun(const std::string& s) { return s.rfind("Stay:", 0) == 0; }
};

TEST_F(TriggerTest, FallingMarbleEntersStaysEveryStepAndLeavesOnBothSides) {
    SceneObject& zone = Zone("Zone", {0, 0, 0}, {2, 1, 2});
    SceneObject& m = Marble("M", {0, 3, 0});
    Watch(zone, "zone");
    Watch(m, "marble");
    Frames(90);
    const auto z = Sequence("zone");
    ASSERT_EQ(z.size(), 3u) << ::testing::PrintToString(z);
    EXPECT_EQ(z[0], "Enter:M");
    EXPECT_TRUE(IsStayRun(z[1])) << z[1];
    EXPECT_EQ(z[2], "Exit:M");
    EXPECT_EQ(Sequence("marble").front(), "Enter:Zone");
    EXPECT_EQ(Sequence("marble").back(), "Exit:Zone");
    EXPECT_EQ(Count("zone:Stay:M"), Count("marble:Stay:Zone"));
}

// A marble settled in a stop is kinematic and never moves; a stop becoming available relies on its
// stay calls to catch it. Sleep must not end them.
TEST_F(TriggerTest, KinematicMarbleInStaticZoneGetsStaysForAsLongAsItIsThere) {
    SceneObject& zone = Zone("Stop", {0, 0, 0}, {1, 1, 1});
    SceneObject& m = Marble("M", {0.1f, 0, 0});
    Body(m).SetKinematic(true);
    SceneObject& frozen = Marble("Q", {-0.2f, 0, 0}, 0.1f);
    Body(frozen).SetConstraints(RigidbodyConstraints::FreezeAll);
    Watch(zone, "stop");
    Frames(300);
    EXPECT_EQ(Count("stop:Enter:M"), 1u);
    EXPECT_EQ(Count("stop:Stay:M"), 299u);
    EXPECT_EQ(Count("stop:Stay:Q"), 299u);
    EXPECT_EQ(Count("stop:Exit:M"), 0u);
}

TEST_F(TriggerTest, SleepingMarbleKeepsGettingStays) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    SceneObject& zone = Zone("Zone", {0, 0.25f, 0}, {2, 0.5f, 2});
    SceneObject& m = Marble("M", {0, 0.25f, 0});
    Watch(zone, "zone");
    Frames(240);
    ASSERT_TRUE(Body(m).IsSleeping());
    journal.clear();
    Frames(10);
    EXPECT_EQ(Count("zone:Stay:M"), 10u);
}

// Props move zones by code: the zone must find what is under it at its new place, sleeping or not.
TEST_F(TriggerTest, StaticZoneMovedByCodeFindsMarblesAndLeavesThem) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 10});
    SceneObject& m = Marble("M", {4, 0.25f, 0});
    SceneObject& zone = Zone("Zone", {-4, 0.5f, 0}, {1, 1, 1});
    Watch(zone, "zone");
    Frames(240);
    ASSERT_TRUE(Body(m).IsSleeping());
    EXPECT_TRUE(journal.empty());
    zone.GetTransform().SetPosition({4, 0.5f, 0});
    Frames(2);
    EXPECT_EQ(Count("zone:Enter:M"), 1u);
    zone.GetTransform().SetPosition({-4, 0.5f, 0});
    Frames(2);
    EXPECT_EQ(Count("zone:Exit:M"), 1u);
}

enum class Removal { DestroyBetweenFrames, DestroyDuringFrame, DestroyImmediate, Disable, Deactivate };
class RemovedInsideZone : public TriggerTest, public ::testing::WithParamInterface<Removal> {};

// Destroys (or switches off) its own object from OnFrame, the way a lost marble ends itself.
class EndsItselfOnFrame : public Component {
    MW_COMPONENT(EndsItselfOnFrame, Component)
  public:
    bool armed = false;
    void OnFrame() override {
        if (armed) GetEngine().Destroy(Owner());
    }
};

// The zone hears one exit, the other object is gone from its stays, and nothing is reported about
// a freed collider.
TEST_P(RemovedInsideZone, ZoneGetsOneExitAndNoMoreStays) {
    SceneObject& zone = Zone("Zone", {0, 0, 0}, {2, 2, 2});
    SceneObject& m = Marble("M", {0, 0, 0});
    Body(m).SetKinematic(true);
    auto& ender = m.AddComponent<EndsItselfOnFrame>();
    Watch(zone, "zone");
    Frames(5);
    ASSERT_EQ(Count("zone:Enter:M"), 1u);
    switch (GetParam()) {
        case Removal::DestroyBetweenFrames:
            engine->Destroy(m);
            break;
        case Removal::DestroyDuringFrame:
            ender.armed = true;
            break;
        case Removal::DestroyImmediate:
            engine->DestroyImmediate(m);
            break;
        case Removal::Disable:
            m.GetComponent<SphereCollider>()->SetEnabled(false);
            break;
        case Removal::Deactivate:
            m.SetActive(false);
            break;
    }
    Frames(5);
    EXPECT_EQ(Count("zone:Exit:M"), 1u);
    EXPECT_EQ(journal.back(), "zone:Exit:M");  // no stays after it
}

INSTANTIATE_TEST_SUITE_P(Ways, RemovedInsideZone,
                         ::testing::Values(Removal::DestroyBetweenFrames, Removal::DestroyDuringFrame,
                                           Removal::DestroyImmediate, Removal::Disable, Removal::Deactivate));

// Zones hear of a marble that goes at once in their creation order, whatever order their overlaps
// began in: here the zone made second held the marble first.
TEST_F(TriggerTest, AMarbleDestroyedInTwoZonesLeavesThemInCreationOrder) {
    SceneObject& first = Zone("First", {0, 10, 0}, {2, 2, 2});
    SceneObject& second = Zone("Second", {0, 0, 0}, {2, 2, 2});
    SceneObject& m = Marble("M", {0, 0, 0});
    Body(m).SetKinematic(true);
    Watch(first, "first");
    Watch(second, "second");
    Frames(3);
    first.GetTransform().SetPosition({0.5f, 0, 0});
    Frames(3);
    ASSERT_EQ(Count("first:Enter:M"), 1u);
    journal.clear();
    engine->DestroyImmediate(m);
    EXPECT_EQ(journal, (std::vector<std::string>{"first:Exit:M", "second:Exit:M"}));
}

TEST_F(TriggerTest, ReEnabledColliderEntersAgain) {
    SceneObject& zone = Zone("Zone", {0, 0, 0}, {2, 2, 2});
    SceneObject& m = Marble("M", {0, 0, 0});
    Body(m).SetKinematic(true);
    Watch(zone, "zone");
    Frames(2);
    zone.GetComponent<BoxCollider>()->SetEnabled(false);
    Frames(2);
    zone.GetComponent<BoxCollider>()->SetEnabled(true);
    Frames(2);
    EXPECT_EQ(Sequence("zone"),
              (std::vector<std::string>{"Enter:M", "Stay:M", "Exit:M", "Enter:M", "Stay:M"}));
}

// A zone on a child of a moving body (a detector riding a marble) reports to the child's components
// and to the body's object; static colliders it passes count, the body's own collider does not.
TEST_F(TriggerTest, ChildZoneOfABodyReportsToChildAndBodyObjects) {
    World().SetGravity({0, 0, 0});
    SceneObject& rider = Marble("Rider", {-3, 0, 0});
    SceneObject& sensor = engine->CreateObject("Sensor", &rider.GetTransform());
    auto& box = sensor.AddComponent<BoxCollider>();
    box.SetSize({1, 1, 1});
    box.SetTrigger(true);
    Box("Wall", {0, 0, 0}, {0.2f, 3, 3});
    rider.GetComponent<SphereCollider>()->SetEnabled(false);  // pass through the wall
    Watch(rider, "body");
    Watch(sensor, "sensor");
    Body(rider).SetVelocity({3, 0, 0});
    Frames(120);
    EXPECT_EQ(Count("sensor:Enter:Wall"), 1u);
    EXPECT_EQ(Count("body:Enter:Wall"), 1u);
    EXPECT_EQ(Count("body:Exit:Wall"), 1u);
    EXPECT_EQ(box.AttachedRigidBody(), &Body(rider));
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](auto& j) { return j.find("Rider") != std::string::npos; }),
              0);
}

TEST_F(TriggerTest, StaticZoneIgnoresStaticColliders) {
    Watch(Zone("Zone", {0, 0, 0}, {2, 2, 2}), "zone");
    Box("Peg", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    Frames(5);
    EXPECT_TRUE(journal.empty());
}

TEST_F(TriggerTest, LayerMatrixSilencesZones) {
    SceneObject& zone = Zone("Zone", {0, 0, 0}, {2, 2, 2});
    SceneObject& m = Marble("M", {0, 0, 0});
    Body(m).SetKinematic(true);
    m.SetLayer(3);
    zone.SetLayer(5);
    World().SetLayerCollision(3, 5, false);
    Watch(zone, "zone");
    Frames(3);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(World().LayersCollide(5, 3));
    World().SetLayerCollision(5, 3, true);
    Frames(1);
    EXPECT_EQ(Count("zone:Enter:M"), 1u);
}

// A layer changed while the pair is reporting takes effect from the next step.
TEST_F(TriggerTest, LayerChangedInPlaySilencesTheZoneFromTheNextStep) {
    SceneObject& zone = Zone("Zone", {0, 0, 0}, {2, 2, 2});
    SceneObject& m = Marble("M", {0, 0, 0});
    Body(m).SetKinematic(true);
    World().SetLayerCollision(0, 4, false);
    Watch(zone, "zone");
    Frames(3);
    ASSERT_EQ(Count("zone:Enter:M"), 1u);
    m.SetLayer(4);
    Frames(1);
    EXPECT_EQ(Count("zone:Exit:M"), 1u);
    const std::size_t stays = Count("zone:Stay:M");
    Frames(3);
    EXPECT_EQ(Count("zone:Stay:M"), stays);
}

// The engine calls only the physics hooks a class overrides; one inherited from a base that keeps
// it private, or overridden two classes down, must still arrive.
class PrivateStay : public Component {
    MW_COMPONENT(PrivateStay, Component)
  public:
    int stays = 0;

  private:
    void OnTriggerStay(Collider&) override { ++stays; }
};
class BelowPrivateStay : public PrivateStay {
    MW_COMPONENT(BelowPrivateStay, PrivateStay)
};
class EnterOnly : public Component {
    MW_COMPONENT(EnterOnly, Component)
  public:
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};
class BelowEnterOnly : public EnterOnly {
    MW_COMPONENT(BelowEnterOnly, EnterOnly)
};

TEST_F(TriggerTest, InheritedHooksStillArrive) {
    SceneObject& zone = Zone("Zone", {0, 0, 0}, {2, 2, 2});
    auto& below = zone.AddComponent<BelowPrivateStay>();
    auto& enter = zone.AddComponent<BelowEnterOnly>();
    Body(Marble("M", {0, 0, 0})).SetKinematic(true);
    Frames(4);
    EXPECT_EQ(enter.enters, 1);
    EXPECT_GE(below.stays, 2);
}

// Hooks may destroy what they are told about, as a stop does with a coin marble: later calls of the
// same step must not reach the freed collider.
class DestroysWhatEnters : public Component {
    MW_COMPONENT(DestroysWhatEnters, Component)
  public:
    void OnTriggerEnter(Collider& other) override { GetEngine().DestroyImmediate(other.Owner()); }
};

TEST_F(TriggerTest, HookDestroyingTheOtherObjectIsSafe) {
    SceneObject& zone = Zone("Zone", {0, 0, 0}, {2, 2, 2});
    zone.AddComponent<DestroysWhatEnters>();
    Watch(zone, "zone");
    for (int i = 0; i < 3; ++i) {
        SceneObject& m = Marble("M" + std::to_string(i), {0.5f * static_cast<float>(i) - 0.5f, 0, 0}, 0.2f);
        Body(m).SetKinematic(true);
    }
    Frames(3);
    EXPECT_EQ(engine->ActiveScene()->Find("M0"), nullptr);
    EXPECT_EQ(engine->ActiveScene()->Find("M2"), nullptr);
}

}  // namespace
}  // namespace mw::test
