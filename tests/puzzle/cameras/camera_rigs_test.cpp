// The zoom that fits points on screen, the camera switcher and the follow rig.
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/log.h"
#include "platform/core/scene_loader.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/camera.h"
#include "platform/render/render_types.h"
#include "platform/render/screen.h"
#include "platform/render/virtual_camera.h"
#include "puzzle/cameras/camera_auto_focus.h"
#include "puzzle/cameras/camera_speed_behavior.h"
#include "puzzle/cameras/camera_switcher.h"
#include "puzzle/cameras/cameras_registry.h"
#include "puzzle/cameras/resolution_scaler.h"
#include "support/engine_fixture.h"

namespace mw {
namespace {

using nlohmann::json;

// Runs the camera components on small scenes at a fixed 900 x 1950 screen: CameraAutoFocus with
// its stored zoom, CameraSwitcher, and CameraSpeedBehavior beside a VirtualCamera. Types are
// registered before a scene is loaded, and Step then lets the components work before their results
// are read. The screen size is static, so it is saved and put back around each test.
// ResolutionScaler is checked as a pure function, without an engine.
class CameraRigsTest : public test::EngineTest {
  protected:
    void SetUp() override {
        RegisterRenderTypes();
        RegisterCameraTypes();
        savedSize = Screen::VirtualSize();
        Screen::SetVirtualSize(900, 1950);
    }
    void TearDown() override { Screen::SetVirtualSize(savedSize.x, savedSize.y); }

    // A focus rig between z -10 (zoom 0) and z -60 (zoom 1) on points at (+-x, 0, 0).
    CameraAutoFocus& Focus(float x, bool keep, float zoom) {
        // The poses lie on the z axis 50 units apart, so a zoom t stands at z = -10 - 50 * t. The
        // rig refers to its own CameraBounds by name, and the focus moves Pose rather than the
        // object that holds the Camera.
        const json scene = {{"objects",
                             {{{"name", "Cam"}, {"components", {{{"type", "Camera"}, {"FieldOfView", 60}}}}},
                              {{"name", "Pose"}},
                              {{"name", "Close"}, {"position", {0, 0, -10}}},
                              {{"name", "Far"}, {"position", {0, 0, -60}}},
                              {{"name", "Rig"},
                               {"components",
                                {{{"type", "CameraBounds"}, {"_boundsObject", {{-x, 0, 0}, {x, 0, 0}}}},
                                 {{"type", "CameraAutoFocus"},
                                  {"_bounds", {{"ref", "Rig"}, {"component", "CameraBounds"}}},
                                  {"_cam", {{"ref", "Cam"}, {"component", "Camera"}}},
                                  {"_camTransform", {{"ref", "Pose"}}},
                                  {"_closeCamTransform", {{"ref", "Close"}}},
                                  {"_largeCamTransform", {{"ref", "Far"}}},
                                  {"_keepValueBetweenLevels", keep},
                                  {"_cameraZoomAdvancement", zoom}}}}}}}};
        SceneLoader::LoadInto(*engine, TestScene(), scene, "focus.scene.json");
        // Both pointers are dereferenced unchecked, so the scene must have loaded with its types
        // registered. The reference lasts only as long as the Rig object.
        return *TestScene().Find("Rig")->GetComponent<CameraAutoFocus>();
    }

    glm::ivec2 savedSize{};
};

TEST_F(CameraRigsTest, PointsAlreadyInViewSettleAtOnceAndTheZoomIsStored) {
    // The preference has to be there before the rig is loaded and stepped. The authored zoom is 1,
    // so reading 0.25 afterwards can only come from the store.
    engine->Prefs().SetFloat("last_cam_zoom", 0.25f);
    CameraAutoFocus& focus = Focus(1, true, 1);
    Step();
    EXPECT_FLOAT_EQ(focus.Zoom(), 0.25f) << "the stored zoom is taken";
    EXPECT_FALSE(focus.Done()) << "not before 0.1 s of real time";
    // With the first frame this makes seven, about 0.117 s at 60 frames a second, just past the
    // 0.1 s wait.
    Step(6);
    EXPECT_TRUE(focus.Done());
    EXPECT_FLOAT_EQ(engine->Prefs().GetFloat("last_cam_zoom", -1), 0.25f);
    // -10 - 50 * 0.25 = -22.5.
    EXPECT_NEAR(TestScene().Find("Pose")->GetTransform().Position().z, -22.5f, 1e-3f)
        << "the pose of that zoom";
}

TEST_F(CameraRigsTest, AStoredZoomThatIsNotANumberStartsFromTheCloseView) {
    for (const float stored :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(stored);
        // Both values count as "not a number" here: infinity is refused just like NaN. The
        // authored zoom is 1, so the 0 expected below shows that the fallback is the close view
        // and not the authored value.
        engine->Prefs().SetFloat("last_cam_zoom", stored);
        LogCapture log;
        CameraAutoFocus& focus = Focus(1, true, 1);
        Step();
        EXPECT_EQ(focus.Zoom(), 0);
        EXPECT_TRUE(log.Contains("CameraAutoFocus : the stored zoom is not a number"));
        // The rig goes before the next round loads another one, since Focus looks it up by name
        // and two objects called Rig would be ambiguous.
        engine->DestroyImmediate(*TestScene().Find("Rig"));
    }
}

TEST_F(CameraRigsTest, WideBoardZoomsOutUntilItFitsTheMargins) {
    // The zoom starts at 0, the close view, where points at x = 8 and x = -8 do not fit, so the
    // rig has to move out over several frames. The 40 steps leave time for that and for settling.
    CameraAutoFocus& focus = Focus(8, false, 0);
    Step(40);
    ASSERT_TRUE(focus.Done());
    EXPECT_GT(focus.Zoom(), 0);
    EXPECT_TRUE(focus.AreBoundsInVew());
    const float x = focus.ToViewport({8, 0, 0}).x;
    // Viewport x runs from 0 to 1 across the screen, so 0.8 leaves a fifth of the width free on
    // the right.
    EXPECT_LE(x, 0.8f);
    EXPECT_GT(x, 0.7f) << "no farther out than one step past the margin";
    // The fallback of -1 lies outside the zoom range, so getting it back shows that nothing was
    // written under the key.
    EXPECT_FLOAT_EQ(engine->Prefs().GetFloat("last_cam_zoom", -1), -1) << "not kept between levels";
}

TEST_F(CameraRigsTest, SwitcherKeepsOneCameraAndRefusesAnUnknownIndex) {
    const json scene = {{"objects",
                         {{{"name", "A"}, {"components", {{{"type", "VirtualCamera"}}}}},
                          {{"name", "B"}, {"components", {{{"type", "VirtualCamera"}}}}},
                          {{"name", "Switcher"},
                           {"components",
                            {{{"type", "CameraSwitcher"},
                              {"_cameras",
                               {{{"ref", "A"}, {"component", "VirtualCamera"}},
                                {{"ref", "B"}, {"component", "VirtualCamera"}}}},
                              {"_currentCamIndex", 1}}}}}}}};
    SceneLoader::LoadInto(*engine, TestScene(), scene, "switch.scene.json");
    SceneObject& a = *TestScene().Find("A");
    SceneObject& b = *TestScene().Find("B");
    // The authored index 1 takes effect by the end of this step: B stays active and A is switched
    // off.
    Step();
    auto& s = *TestScene().Find("Switcher")->GetComponent<CameraSwitcher>();
    EXPECT_FALSE(a.ActiveSelf());
    EXPECT_TRUE(b.ActiveSelf());
    LogCapture log;
    // A refused index is logged and changes neither the current index nor which camera is active.
    s.SetCameraIndex(-1);
    EXPECT_TRUE(log.Contains("CameraSwitch don't have a camera with index : -1"));
    EXPECT_EQ(s.CurrentCamIndex(), 1);
    EXPECT_TRUE(b.ActiveSelf());
    s.SetCameraIndex(0);
    EXPECT_TRUE(a.ActiveSelf());
    EXPECT_FALSE(b.ActiveSelf());
}

TEST_F(CameraRigsTest, FollowRigHeadsForTheDistanceOfItsSpeedFactor) {
    SceneObject& target = engine->CreateObject("Target");
    SceneObject& rig = engine->CreateObject("Rig");
    rig.GetTransform().SetPosition({0, 0, -10});
    rig.AddComponent<VirtualCamera>();
    auto& follow = rig.AddComponent<CameraSpeedBehavior>();
    // The fields are filled in before the first Step, so that the component has its targets and
    // distances when it first updates.
    follow.follow_Object = &target;
    follow.lookAt_Object = &target;
    follow.min_distance = 10;
    follow.max_distance = 30;
    follow.damping = 1;
    Step();
    // The factor picks a distance between the minimum and the maximum: 10 + 0.5 * (30 - 10) = 20.
    // The target is at the origin and the rig behind it, hence z = -20. With damping at 1 two
    // steps are enough to arrive.
    follow.UpdateSpeedFactor(0.5f);
    Step(2);
    EXPECT_NEAR(rig.GetTransform().Position().z, -20, 1e-3f);
    follow.UpdateSpeedFactor(5);
    Step(2);
    EXPECT_NEAR(rig.GetTransform().Position().z, -30, 1e-3f) << "the factor is clamped to 1";
    // Only the follow component was given a look-at object; it passes the transform on to the
    // VirtualCamera on the same object.
    EXPECT_EQ(rig.GetComponent<VirtualCamera>()->LookAt.Get(), &target.GetTransform());
}

TEST(ResolutionScalerTest, ScaleFollowsTheAspectUpToTheCap) {
    const glm::vec2 reference{1920, 1080};
    // The reference shape is 1080 / 1920 = 0.5625. An aspect of 0.5625 is first cut to 0.55,
    // giving about 0.978 instead of 1.
    EXPECT_NEAR(ResolutionScaler::ScaleFactor(0.5625f, reference), 0.55f / 0.5625f, 1e-5f)
        << "capped at 0.55";
    // Below the cap the aspect is used as it is: 0.45 / 0.5625 = 0.8.
    EXPECT_NEAR(ResolutionScaler::ScaleFactor(0.45f, reference), 0.8f, 1e-5f);
    // A zero width would put a zero under the division that gives the reference shape; the answer
    // is then a neutral 1.
    EXPECT_FLOAT_EQ(ResolutionScaler::ScaleFactor(0.45f, {0, 1080}), 1)
        << "a broken reference keeps the scale";
}

}  // namespace
}  // namespace mw
