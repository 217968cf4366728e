// Fitting the game camera to the screen's shape.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/scene_loader.h"
#include "platform/core/scene_object.h"
#include "platform/render/screen.h"
#include "puzzle/cameras/camera_auto_switch.h"
#include "puzzle/cameras/cameras_registry.h"
#include "support/engine_fixture.h"

namespace mw {
namespace {

// Loads a scene with a tall pose, a wide pose and a game camera, then checks where
// CameraAutoSwitch puts that camera for three screen shapes. Each shape gets its own engine, with
// the size set before the load and one Step before the pose is read. The virtual screen size is
// static and outlives the engine, so the fixture saves it in SetUp and restores it in TearDown.
class CameraAutoSwitchTest : public test::EngineTest {
  protected:
    void SetUp() override {
        RegisterCameraTypes();
        savedSize = Screen::VirtualSize();
    }
    void TearDown() override { Screen::SetVirtualSize(savedSize.x, savedSize.y); }
    glm::ivec2 savedSize{};
};

float AngleDegrees(const glm::quat& a, const glm::quat& b) {
    // inverse(a) * b is the turn that leads from a to b: pitches of 10 and 30 degrees give 20.
    // Normalising first matters because glm reads the angle from the components of a unit
    // quaternion.
    return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b)));
}

TEST_F(CameraAutoSwitchTest, PoseFollowsTheAspectBetweenTheTallAndWideReferences) {
    const nlohmann::json scene = {{"objects",
                                   {{{"name", "Tall"}, {"position", {0, 0, -20}}, {"rotation", {10, 0, 0}}},
                                    {{"name", "Wide"}, {"position", {0, 4, -12}}, {"rotation", {30, 0, 0}}},
                                    {{"name", "GameCam"}},
                                    {{"name", "Fit"},
                                     {"components",
                                      {{{"type", "CameraAutoSwitch"},
                                        {"_virtualCamera", {{"ref", "GameCam"}}},
                                        {"_cameraIphone11", {{"ref", "Tall"}}},
                                        {"_cameraIphone8", {{"ref", "Wide"}}}}}}}}}};
    struct Case {
        int width, height;
        float blend;  // 0 the tall pose, 1 the wide one
    };
    // 1000 x 2000 (aspect 0.5) sits 42.2 % of the way; 9:20 is taller than the tall pose, 9:16 wider
    // than the wide one.
    for (const Case c : {Case{900, 2000, 0}, Case{1000, 2000, 0.4218f}, Case{1080, 1920, 1}}) {
        // The old engine is destroyed before the next one is built, so that two never exist at
        // once.
        engine.reset();
        engine = std::make_unique<Engine>(assets.Path().string());
        Screen::SetVirtualSize(c.width, c.height);
        SceneLoader::LoadInto(*engine, TestScene(), scene, "fit.scene.json");
        Step();

        const Transform& t = TestScene().Find("GameCam")->GetTransform();
        const Transform& tall = TestScene().Find("Tall")->GetTransform();
        // At blend 0.4218 the camera belongs at y 1.687 and z -16.626, turned 8.44 degrees away
        // from the tall pose.
        EXPECT_NEAR(t.Position().y, 4 * c.blend, 1e-3f) << c.width << "x" << c.height;
        EXPECT_NEAR(t.Position().z, -20 + 8 * c.blend, 1e-3f) << c.width << "x" << c.height;
        EXPECT_NEAR(AngleDegrees(tall.Rotation(), t.Rotation()), 20 * c.blend, 0.1f)
            << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace mw
