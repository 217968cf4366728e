/*
 * Checks how a brain component turns competing virtual cameras into one shown pose and field of
 * view. The fixture puts the real camera and the brain on one object, and tests add virtual
 * cameras around it, step the engine and read the result from the real camera. Priority decides
 * who is shown, the first choice cuts, and a later change blends over time. The final test runs
 * separate engines to compare noise between runs.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/camera_brain.h"
#include "platform/render/virtual_camera.h"
#include "support/engine_fixture.h"

namespace mw {
namespace {

class CameraBrainTest : public test::EngineTest {
  protected:
    CameraBrainTest() {
        SceneObject& o = engine->CreateObject("Main Camera");
        camera = &o.AddComponent<Camera>();
        brain = &o.AddComponent<CameraBrain>();
    }
    // Creates the virtual camera on its own object, apart from the shown camera. Creation order
    // matters to callers because it is also activation order, which settles equal priorities.
    VirtualCamera& Virtual(const std::string& name, const glm::vec3& pos, int priority, float fov = 60) {
        SceneObject& o = engine->CreateObject(name);
        o.GetTransform().SetPosition(pos);
        auto& v = o.AddComponent<VirtualCamera>();
        v.Priority = priority;
        v.FieldOfView = fov;
        return v;
    }
    // Reads the real camera's transform, so position checks see what the brain wrote and not the
    // pose of a virtual camera.
    glm::vec3 Shown() const { return camera->GetTransform().Position(); }

    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

TEST_F(CameraBrainTest, ShowsTheHighestPriorityAndCutsToTheFirst) {
    Virtual("Low", {1, 0, -10}, 5);
    VirtualCamera& high = Virtual("High", {2, 0, -10}, 20, 45);
    Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), &high);
    // With no earlier virtual camera to blend from, the first choice must be in place after one
    // step.
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(Shown(), glm::vec3(2, 0, -10));
    EXPECT_FLOAT_EQ(camera->FieldOfView, 45);
}

TEST_F(CameraBrainTest, PriorityTieGoesToTheMostRecentlyActivated) {
    VirtualCamera& a = Virtual("A", {1, 0, -10}, 10);
    VirtualCamera& b = Virtual("B", {2, 0, -10}, 10);
    Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), &b);
    // Switching A off and on again makes it the newer activation, so the tie that B won by being
    // created later now goes to A.
    a.Owner().SetActive(false);
    a.Owner().SetActive(true);
    Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), &a);
}

// The level intro: the start camera (priority 30) is switched off and the view blends to the game
// camera with an ease in-out over 2 s; halfway through, the pose is halfway.
TEST_F(CameraBrainTest, BlendsOnTheGameClockWhenTheChoiceChanges) {
    VirtualCamera& game = Virtual("Game", {0, 0, -20}, 10, 40);
    VirtualCamera& start = Virtual("Start", {10, 4, -20}, 30, 60);
    // Counts only calls with a non-null new camera. Start and then Game give the expected total of
    // 2, so blend frames in between must not raise the event again.
    int activations = 0;
    brain->CameraActivated.Subscribe(
        [&](VirtualCamera* now, VirtualCamera*) { activations += now != nullptr; });
    Step(1, 0.1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &start);
    start.Owner().SetActive(false);
    Step(1, 0.1);  // the switch is seen; the blend starts from the start pose
    // The incoming camera is reported as active from the first blend frame, while the shown pose
    // is still that of the outgoing one.
    EXPECT_EQ(brain->ActiveVirtualCamera(), &game);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_LT(glm::distance(Shown(), glm::vec3(10, 4, -20)), 1e-4f);
    // Ten steps of 0.1 s reach progress 0.5: x goes from 10 to 5, y from 4 to 2, and the field of
    // view from 60 to 50, midway to 40.
    Step(10, 0.1);  // 1 s of 2
    EXPECT_NEAR(brain->BlendProgress(), 0.5f, 1e-4);
    EXPECT_LT(glm::distance(Shown(), glm::vec3(5, 2, -20)), 1e-3f);
    EXPECT_NEAR(camera->FieldOfView, 50, 1e-3);
    Step(10, 0.1);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_LT(glm::distance(Shown(), glm::vec3(0, 0, -20)), 1e-4f);
    EXPECT_EQ(activations, 2);
}

TEST_F(CameraBrainTest, BlendClockFollowsTheSetting) {
    Virtual("Game", {0, 0, -20}, 10);
    VirtualCamera& start = Virtual("Start", {10, 0, -20}, 30);
    Step();
    engine->GetClocks().timeScale = 0;
    start.Owner().SetActive(false);
    // Thirty steps of 0.1 s are 3 s of unscaled time, longer than the 2 s blend, so only the zero
    // time scale can keep it running.
    Step(30, 0.1);
    EXPECT_TRUE(brain->IsBlending()) << "a paused game clock holds the blend";
    brain->IgnoreTimeScale = true;
    // The blend resumes on unscaled time; 21 steps give 2.1 s, just past its full length.
    Step(21, 0.1);
    EXPECT_FALSE(brain->IsBlending());
}

TEST_F(CameraBrainTest, EaseCurve) {
    CameraBlend b;
    b.Style = BlendStyle::EaseInOut;
    EXPECT_FLOAT_EQ(b.Ease(0), 0);
    EXPECT_FLOAT_EQ(b.Ease(0.5f), 0.5f);
    // Ease in-out lags behind a straight line in the first half and leads it in the second,
    // meeting it at 0, 0.5 and 1.
    EXPECT_LT(b.Ease(0.25f), 0.25f);
    EXPECT_GT(b.Ease(0.75f), 0.75f);
    EXPECT_FLOAT_EQ(b.Ease(1), 1);
}

TEST_F(CameraBrainTest, LookAtAimsTheShownCamera) {
    SceneObject& target = engine->CreateObject("Target");
    target.GetTransform().SetPosition({5, 0, 0});
    VirtualCamera& v = Virtual("V", {0, 0, -5}, 10);
    v.LookAt = &target.GetTransform();
    Step();
    // From (0, 0, -5) to the target at (5, 0, 0) the direction is (5, 0, 5), a 45 degree turn
    // towards +x. The virtual camera's own rotation is never set, so the aim comes from LookAt.
    const glm::vec3 fwd = camera->GetTransform().Forward();
    EXPECT_LT(glm::distance(fwd, glm::normalize(glm::vec3(5, 0, 5))), 1e-4f);
}

// Noise: nothing at gain 0; with a gain it moves the pose, the same way on every run.
TEST_F(CameraBrainTest, NoiseIsDeterministicOnTheGameClock) {
    // Builds a new engine per run so that the second run cannot carry on from the clock or noise
    // state of the first.
    auto run = [](std::vector<glm::vec3>& out) {
        Engine e;
        e.CreateScene("S");
        SceneObject& c = e.CreateObject("Cam");
        c.AddComponent<Camera>();
        c.AddComponent<CameraBrain>();
        SceneObject& vo = e.CreateObject("V");
        vo.GetTransform().SetPosition({0, 0, -10});
        auto& v = vo.AddComponent<VirtualCamera>();
        // This tick comes before the gains are set, so the first sample is the undisturbed pose
        // that a[0] is compared with.
        e.Tick(0.02);
        out.push_back(c.GetTransform().Position());
        v.Noise.AmplitudeGain = 0.2f;
        v.Noise.FrequencyGain = 3;
        for (int i = 0; i < 20; ++i) {
            e.Tick(0.02);
            out.push_back(c.GetTransform().Position());
        }
    };
    std::vector<glm::vec3> a, b;
    run(a);
    run(b);
    // Compares 21 positions exactly, without tolerance: a repeat run must give identical floats.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0], glm::vec3(0, 0, -10));
    float moved = 0;
    for (const auto& p : a) moved = std::max(moved, glm::distance(p, glm::vec3(0, 0, -10)));
    EXPECT_GT(moved, 0.01f);
    // The bound works out at 0.2, so the largest offset from the rest pose must lie between 0.01
    // and 0.2 units.
    EXPECT_LT(moved, 0.2f * 0.5f * 2.0f);
}

}  // namespace
}  // namespace mw
