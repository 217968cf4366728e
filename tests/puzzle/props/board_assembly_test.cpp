// The level designer's snapping pass: modules meet at their connectors, pieces land on the grid, and
// the scene file gets the new positions.
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics_world.h"
#include "puzzle/props/board_assembly.h"
#include "puzzle/props/level_snapper.h"
#include "puzzle/props/props_registry.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

using nlohmann::json;

// 0.75 by 0.5 is 1.5 steps, a tie that goes to 2 steps, or 1.0. 1.25 is 2.5 steps and also goes to
// 2, so it too ends at 1.0, where rounding halves away from zero would give 1.5. A step of 0
// leaves the value unchanged.
TEST(SnapableTest, CoordinatesGoToTheNearestMultipleAndTiesToTheEvenOne) {
    struct Case {
        float v, step, snapped;
    };
    for (Case c : {Case{0.75f, 0.5f, 1.0f}, Case{0.25f, 0.5f, 0.0f}, Case{1.25f, 0.5f, 1.0f},
                   Case{-0.75f, 0.5f, -1.0f}, Case{0.6f, 0.5f, 0.5f}, Case{0.3f, 0, 0.3f}})
        EXPECT_FLOAT_EQ(Snapable::SnapCoordinate(c.v, c.step), c.snapped) << c.v << " by " << c.step;
}

// Builds a child object with a small trigger sphere on the snap layer. Its position is relative to
// the module that holds it.
json Connector(const std::string& name, const glm::vec3& at) {
    return {{"name", name},
            {"layer", Module::kSnapPointsLayer},
            {"position", {at.x, at.y, at.z}},
            {"components",
             {{{"type", "SphereCollider"}, {"Radius", 0.1}, {"IsTrigger", true}}, {{"type", "SnapPoint"}}}}};
}

// A's connector is at (0, 1, 0) and B's at (0.05, 1.6 - 0.5, 0) = (0.05, 1.1, 0). The gap is about
// 0.11, less than the two radii of 0.1 together, so the spheres overlap.
class LevelSnapperTest : public EngineTest {
  protected:
    LevelSnapperTest() {
        RegisterPhysicsTypes();
        RegisterPropTypes();
        assets.WriteJson("build.json", {{"scenes", {"scenes/snap"}}});
        assets.WriteJson(
            "scenes/snap.scene.json",
            {{"objects",
              {{{"name", "A"},
                {"components", {{{"type", "Module"}}}},
                {"children", {Connector("A_top", {0, 1, 0})}}},
               {{"name", "B"},
                {"position", {0.05, 1.6, 0}},
                {"components", {{{"type", "Module"}}}},
                {"children", {Connector("B_bottom", {0, -0.5f, 0})}}},
               {{"name", "Deco"}, {"position", {0.75, 0.25, 3}}, {"components", {{{"type", "Snapable"}}}}},
               {{"name", "Still"}, {"position", {4, 4, 0.5}}, {"components", {{{"type", "Snapable"}}}}}}}});
        engine->LoadBuildOrder();
        engine->LoadScene("scenes/snap");
        Step();
    }

    // Reads the file from disk again, so the checks see what was written and not the scene in
    // memory.
    json File() const {
        std::ifstream in(assets.Path() / "scenes/snap.scene.json");
        return json::parse(in);
    }
};

TEST_F(LevelSnapperTest, ModuleMeetsItsNeighbourAndTheSceneFileKeepsTheNewPlaces) {
    LogCapture log;
    std::vector<std::string> moved;
    std::string error;
    ASSERT_TRUE(LevelSnapper::SnapAndWrite(*engine, *engine->ActiveScene(), moved, error)) << error;
    // B is missing because A makes the whole move to meet it, and Still because it already lies on
    // the grid.
    EXPECT_EQ(moved, (std::vector<std::string>{"A", "Deco"}));
    EXPECT_TRUE(log.Contains("Snaping:  A_top, B_bottom"));
    const json objects = File()["objects"];
    EXPECT_EQ(objects[0]["position"].get<std::vector<float>>()[0], 0.05f) << "A moved by the connectors' gap";
    EXPECT_NEAR(objects[0]["position"][1].get<float>(), 0.1f, 1e-5f);
    EXPECT_EQ(objects[1]["position"], json({0.05, 1.6, 0})) << "its neighbour stays";
    // In x and y both coordinates are ties: 0.75 goes to 1.0 and 0.25 to 0.0. The depth ends at
    // 0.5 although 3 is already a multiple of 0.5, so z is set and not snapped.
    EXPECT_EQ(objects[2]["position"], json({1.0, 0.0, 0.5}));
    EXPECT_EQ(objects[3]["position"], json({4, 4, 0.5})) << "an object already on the grid is not rewritten";
}

}  // namespace
}  // namespace mw::test
