// Marble contacts without Bullet's general path: a marble meets a capsule or a box where Bullet's own
// contacts put it, on either switch setting, and rolls off the side it leans to.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

#include "physics_fixture.h"

namespace mw::test {
namespace {

struct RestCase {
    const char* name;
    bool sphereContacts;
    bool capsule;   // else a box
    int axis;       // the capsule's axis
    float offsetX;  // where the marble drops, across the prop's top
    friend void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }
};

class SphereContacts : public PhysicsTest, public ::testing::WithParamInterface<RestCase> {
  protected:
    // Before the first body makes the world.
    void SetUp() override { PhysicsWorld::SetSphereContacts(GetParam().sphereContacts); }
    void TearDown() override { PhysicsWorld::SetSphereContacts(false); }
};

TEST_P(SphereContacts, AMarbleRestsOnThePropOrRollsOffTheSideItLeansTo) {
    const RestCase& c = GetParam();
    SceneObject& prop = engine->CreateObject("Prop");
    if (c.capsule) {
        auto& cap = prop.AddComponent<CapsuleCollider>();
        cap.SetRadius(0.25f);
        cap.SetHeight(4);
        cap.SetDirection(c.axis);
    } else {
        prop.AddComponent<BoxCollider>().SetSize({4, 0.5f, 4});
    }
    SceneObject& m = Marble("M", {c.offsetX, 1.5f, 0}, 0.5f);
    Frames(120);
    const glm::vec3 p = m.GetTransform().Position();
    if (c.offsetX == 0) {
        // Resting on top: the centre a radius above the prop's top face or tube.
        EXPECT_NEAR(p.y, 0.75f, 0.02f) << c.name;
        EXPECT_NEAR(p.x, 0.0f, 0.02f) << c.name;
    } else {
        // Rolled off the side it leaned to and fell past the prop.
        EXPECT_LT(p.y, 0.0f) << c.name;
        EXPECT_GT(p.x * c.offsetX, 0.0f) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, SphereContacts,
                         ::testing::Values(RestCase{"capsule along z, Bullet", false, true, 2, 0},
                                           RestCase{"capsule along z", true, true, 2, 0},
                                           RestCase{"capsule along z, leaning right", true, true, 2, 0.2f},
                                           RestCase{"capsule along z, leaning left", true, true, 2, -0.2f},
                                           RestCase{"capsule along x", true, true, 0, 0},
                                           RestCase{"box, Bullet", false, false, 0, 0},
                                           RestCase{"box", true, false, 0, 0}),
                         [](const ::testing::TestParamInfo<RestCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}  // namespace
}  // namespace mw::test
