// Automation commands and authored physics fields.
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/core/command_table.h"
#include "platform/core/log.h"
#include "platform/core/scene_loader.h"
#include "platform/physics/physics_commands.h"

namespace mw::test {
namespace {

class PhysicsCommandsTest : public PhysicsTest {
  protected:
    // GoogleTest builds a new fixture for each test, so registration into the global table repeats
    // for every test run in the same process.
    PhysicsCommandsTest() { RegisterPhysicsCommands(); }
    // Looks the handler up by the request's "cmd" and calls it directly on the fixture's engine,
    // so whatever the handler throws reaches the test unchanged. An unknown command throws
    // std::runtime_error here, before any handler runs.
    nlohmann::json Run(const nlohmann::json& request) {
        const CommandHandler* h = CommandTable::Global().Find(request.at("cmd").get<std::string>());
        if (!h) throw std::runtime_error("no such command");
        return (*h)(*engine, request);
    }
};

TEST_F(PhysicsCommandsTest, ReadBodyReportsPoseMotionAndSleep) {
    SceneObject& board = engine->CreateObject("Board");
    SceneObject& m = engine->CreateObject("Marble", &board.GetTransform());
    m.GetTransform().SetPosition({1, 5, 0});
    m.AddComponent<RigidBody>();
    m.AddComponent<SphereCollider>();
    Frames(30);
    const nlohmann::json r = Run({{"cmd", "read_body"}, {"path", "Board/Marble"}});
    EXPECT_NEAR(r["position"][1].get<float>(), m.GetTransform().Position().y, 1e-6f);
    // Thirty frames are half a second of free fall, about -4.9 m/s at 9.81 m/s², so -3 leaves room
    // for drag.
    EXPECT_LT(r["velocity"][1].get<float>(), -3.0f);
    EXPECT_EQ(r["angularVelocity"].size(), 3u);
    EXPECT_EQ(r["sleeping"], false);
}

TEST_F(PhysicsCommandsTest, GravityRoundTrips) {
    Run({{"cmd", "set_gravity"}, {"value", {0, -4.5, 1}}});
    EXPECT_EQ(World().Gravity(), glm::vec3(0, -4.5f, 1));
    // -4.5 has an exact binary form, so the value survives double to float and back, and exact
    // equality holds.
    EXPECT_EQ(Run({{"cmd", "read_gravity"}})["value"], nlohmann::json::array({0.0f, -4.5f, 1.0f}));
}

// `error` is a fragment that must occur somewhere in the exception text, not the whole message.
struct BadRequest {
    nlohmann::json request;
    const char* error;
};
class PhysicsCommandErrors : public PhysicsCommandsTest, public ::testing::WithParamInterface<BadRequest> {};

TEST_P(PhysicsCommandErrors, AreRefusedWithAClearMessage) {
    // Gives the "Plain" request an object that exists but has no body, while "Nobody" still
    // matches nothing.
    engine->CreateObject("Plain");
    try {
        Run(GetParam().request);
        FAIL() << "accepted " << GetParam().request.dump();
    } catch (const CommandError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
    }
    // A refused set_gravity must leave the starting gravity in force.
    EXPECT_EQ(World().Gravity(), glm::vec3(0, -9.81f, 0));
}

// The two gravity requests fail differently: {0, 1} has the wrong length, while {0, "down", 0} has
// the right length but an element that is no number.
INSTANTIATE_TEST_SUITE_P(
    Requests, PhysicsCommandErrors,
    ::testing::Values(BadRequest{{{"cmd", "read_body"}}, "missing \"path\""},
                      BadRequest{{{"cmd", "read_body"}, {"path", "Nobody"}}, "no object at \"Nobody\""},
                      BadRequest{{{"cmd", "read_body"}, {"path", "Plain"}}, "has no RigidBody"},
                      BadRequest{{{"cmd", "set_gravity"}, {"value", {0, 1}}}, "must be [x, y, z]"},
                      BadRequest{{{"cmd", "set_gravity"}, {"value", {0, "down", 0}}}, "three numbers"}));

// Designer fields go through the type table: a scene file builds a working marble and board, and a bad
// value is reported with a safe default.
TEST_F(PhysicsCommandsTest, AuthoredFieldsBuildWorkingBodies) {
    RegisterPhysicsTypes();
    LogCapture capture;
    // nlohmann::json makes a braced list an object only if each element is a pair starting with a
    // string; other lists, such as the positions, become arrays.
    const nlohmann::json doc = {
        {"objects",
         {{{"name", "Floor"},
           {"position", {0, -0.5, 0}},
           {"components", {{{"type", "BoxCollider"}, {"Size", {10, 1, 10}}, {"Friction", 0.9}}}}},
          {{"name", "Marble"},
           {"position", {0, 3, 0}},
           {"components",
            {{{"type", "RigidBody"}, {"Mass", 2}, {"Constraints", "FreezePositionZ"}, {"AngularDrag", 0}},
             {{"type", "SphereCollider"}, {"Radius", -1}, {"Bounciness", 0.2}}}}},
          {{"name", "Stop"},
           {"components",
            {{{"type", "CapsuleCollider"}, {"IsTrigger", true}, {"Direction", 0}, {"Height", 3}}}}}}}};
    Scene& s = engine->CreateScene("Authored");
    engine->SetActiveScene(s);
    // Loading must succeed despite the radius of -1: a bad field is logged, not fatal. The lookups
    // below dereference what Find returns, so a failed load has to stop the test here.
    ASSERT_TRUE(SceneLoader::LoadInto(*engine, s, doc, "authored.scene.json"));
    auto* rb = s.Find("Marble")->GetComponent<RigidBody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->Mass(), 2);
    EXPECT_EQ(rb->Constraints(), RigidbodyConstraints::FreezePositionZ);
    // The refused -1 leaves the collider at its default of 0.5.
    EXPECT_EQ(s.Find("Marble")->GetComponent<SphereCollider>()->Radius(), 0.5f);
    EXPECT_TRUE(capture.Contains("SphereCollider : radius must be 0 or more"));
    EXPECT_TRUE(s.Find("Stop")->GetComponent<CapsuleCollider>()->IsTrigger());
    Frames(120);
    // The floor's top is at -0.5 + 1/2 = 0, so a marble of radius 0.5 rests with its centre at
    // 0.5. This shows that the default radius reached the simulation, and that the trigger "Stop",
    // left without a position, did not hold the marble up.
    EXPECT_NEAR(s.Find("Marble")->GetTransform().Position().y, 0.5f, 0.02f);
}

}  // namespace
}  // namespace mw::test
