// The level intro: the start pose, the camera switch, the stop markers popping in a seeded random
// order, the board's slide on the unscaled clock, the light sets and the developer shortcut.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/core/game_time.h"
#include "platform/core/scene_loader.h"
#include "platform/core/type_registry_impl.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/camera.h"
#include "platform/render/camera_brain.h"
#include "platform/render/virtual_camera.h"
#include "platform/time/random.h"
#include "puzzle/cameras/camera_switch.h"
#include "puzzle/cameras/cameras_registry.h"
#include "puzzle/cameras/main_camera.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/rules/kv_game_manager.h"
#include "puzzle/spawners/button_board.h"
#include "puzzle/stops/marble_stop.h"
#include "support/engine_fixture.h"

namespace mw {
namespace {

using nlohmann::json;

// Plays the level intro run by CameraSwitch on a scene built in JSON and checks its timeline frame
// by frame. IntroScene describes the level, Load puts it into the test scene, and PopTimes steps
// it while noting when the stop markers appear; Order turns those times into a sequence. Anything
// the intro reads, such as the random seed or a preference, is set before Load. Runs that must not
// affect each other get a new engine through Restart, while the static time scale is reset in
// TearDown.
constexpr int kStops = 4;
constexpr double kFrame = 1.0 / 60.0;

json Object(const std::string& name, json components = json::array(), json extra = json::object()) {
    json o = {{"name", name}, {"components", std::move(components)}};
    // Keys in extra are merged at the top level and replace an equal key already there. extra has
    // to be a JSON object, as update throws on other kinds; that is why its default is an empty
    // object and not null.
    o.update(extra);
    return o;
}

// A level's camera set-up: a brain, a game camera far back (z = -100), a start camera, a board, four
// stops with a disabled marker animator each, two light sets, and the intro.
json IntroScene(json extraObjects = json::array()) {
    json objects = {
        Object("Main Camera",
               {{{"type", "Camera"}}, {{"type", "CameraBrain"}, {"DefaultBlend", {{"Time", 1}}}}}),
        Object("GameCam", {{{"type", "VirtualCamera"}, {"Priority", 10}}}, {{"position", {0, 2, -100}}}),
        Object("StartCam", {{{"type", "VirtualCamera"}, {"Priority", 10}}}),
        Object("Board", {{{"type", "ButtonBoard"}}}, {{"position", {0, -5, 0}}}),
        Object("LightNormal"),
        Object("LightCannon"),
        Object("Intro", {{{"type", "CameraSwitch"},
                          {"StartCamera", {{"ref", "StartCam"}, {"component", "VirtualCamera"}}},
                          {"GameCamera", {{"ref", "GameCam"}, {"component", "VirtualCamera"}}},
                          {"StartCameraOffset", {0, 5, -3}},
                          {"ButtonPanel", {{"ref", "Board"}, {"component", "ButtonBoard"}}},
                          {"LightNormal", {{"ref", "LightNormal"}}},
                          {"LightCannon", {{"ref", "LightCannon"}}}}}),
    };
    // The stops stand at x = 0, 2, 4 and 6. Their marker animators start disabled, which lets
    // Popped take an enabled animator as the sign that the marker has shown.
    for (int i = 0; i < kStops; ++i)
        objects.push_back(
            Object("Stop_" + std::to_string(i), {{{"type", "MarbleStop"}}},
                   {{"position", {2.0 * i, 0, 0}},
                    {"children", {Object("Marker", {{{"type", "Animator"}, {"enabled", false}}})}}}));
    // extraObjects must be an array, because its elements are appended one by one. It was passed
    // by value, so they can be moved out.
    for (json& o : extraObjects) objects.push_back(std::move(o));
    return {{"objects", objects}};
}

class CameraSwitchTest : public test::EngineTest {
  protected:
    void SetUp() override {
        RegisterCameraTypes();
        RegisterTypes<Camera, CameraBrain, VirtualCamera, Animator, ButtonBoard, MarbleStop, KVGameManager>();
    }
    // The time scale is static, so a slowed clock would otherwise carry over into the next test.
    void TearDown() override { Time::SetTimeScale(1); }

    Scene& Load(const json& doc) {
        Scene& s = TestScene();
        SceneLoader::LoadInto(*engine, s, doc, "intro.scene.json");
        return s;
    }
    // A fresh engine for another run in the same test.
    void Restart() {
        // The old engine is gone before the new one is built. Any reference into the earlier scene
        // dangles from here on and must be looked up again.
        engine.reset();
        engine = std::make_unique<Engine>(assets.Path().string());
    }
    // Finds inactive objects too, which the checks on switched-off cameras and lights need. The
    // result is dereferenced unchecked, so the path must exist.
    SceneObject& Obj(const std::string& path) { return *engine->ActiveScene()->Find(path); }
    bool Popped(int stop) {
        return Obj("Stop_" + std::to_string(stop) + "/Marker").GetComponent<Animator>()->Enabled();
    }

    // Steps the intro for `seconds` and answers the game time at which each stop's marker showed.
    std::vector<double> PopTimes(double seconds) {
        // -1 marks a stop whose marker has not shown yet, and the first time noted for a stop is
        // kept.
        std::vector<double> at(kStops, -1);
        // Adding 0.5 before the cut to int rounds to the nearest frame, so 1.0 s gives 60 steps
        // even if the division lands just under 60.
        for (int f = 0; f < static_cast<int>(seconds / kFrame + 0.5); ++f) {
            Step();
            for (int i = 0; i < kStops; ++i)
                if (at[i] < 0 && Popped(i)) at[i] = engine->GetClocks().now;
        }
        return at;
    }
    // Stop indices in the order their markers popped.
    static std::vector<int> Order(const std::vector<double>& at) {
        std::vector<int> order(at.size());
        std::iota(order.begin(), order.end(), 0);
        // Sorts indices by their times: times of 0.45, 0.2, 0.575 and 0.325 give the order 1, 3,
        // 0, 2.
        std::sort(order.begin(), order.end(), [&](int a, int b) { return at[a] < at[b]; });
        return order;
    }
    std::vector<int> PopOrderWithSeed(int seed) {
        Restart();
        // Seeding comes before the load, so that draws made while loading already follow the seed.
        Random::InitState(seed);
        Load(IntroScene());
        return Order(PopTimes(1.0));
    }
};

TEST_F(CameraSwitchTest, IntroShowsTheStartPoseThenBlendsToTheGameCamera) {
    Load(IntroScene());
    auto* start = Obj("StartCam").GetComponent<VirtualCamera>();
    auto* game = Obj("GameCam").GetComponent<VirtualCamera>();
    auto* brain = Obj("Main Camera").GetComponent<CameraBrain>();

    // No Step has run yet, so the start camera's priority and pose and the board's offset must all
    // be set during the load.
    EXPECT_EQ(start->Priority, CameraSwitch::kStartCameraPriority);
    // Offset (0, 5, -3), and 10 more to the left for a game camera 20 units behind z = -80.
    const glm::vec3 p = start->GetTransform().Position();
    // The game camera is at (0, 2, -100), 20 units behind z = -80, and half of that goes to the
    // left. With the offset this makes (-10, 7, -103).
    EXPECT_FLOAT_EQ(p.x, -10);
    EXPECT_FLOAT_EQ(p.y, 7);
    EXPECT_FLOAT_EQ(p.z, -103);
    EXPECT_FLOAT_EQ(Obj("Board").GetTransform().LocalPosition().z, -30);
    // A game camera at z = -50 is in front of -80, so only the offset is added.
    EXPECT_EQ(CameraSwitch::StartPosition({0, 0, -50}, {1, 0, 0}), glm::vec3(1, 0, -50));

    StepSeconds(0.45);
    EXPECT_EQ(brain->ActiveVirtualCamera(), start);
    // This reaches 0.55 s, after the start camera goes off at 0.5 s but well inside the 1 s blend.
    StepSeconds(0.1);
    EXPECT_FALSE(start->Owner().ActiveSelf());
    EXPECT_EQ(brain->ActiveVirtualCamera(), game);
    EXPECT_TRUE(brain->IsBlending());
}

TEST_F(CameraSwitchTest, MarkersPopOneByOneInASeededRandomOrder) {
    Random::InitState(7);
    Load(IntroScene());
    const std::vector<double> at = PopTimes(1.0);
    const std::vector<int> order = Order(at);
    // Rank r pops at 0.2 + 0.5 / 4 * r s; a call made from a scheduled call waits for the next frame.
    for (int r = 0; r < kStops; ++r) {
        // The ranks are due at 0.2, 0.325, 0.45 and 0.575 s. The allowed delay of 2.5 frames,
        // about 0.042 s, is shorter than the 0.125 s gap, so neighbouring windows cannot overlap.
        const double due = 0.2 + 0.125 * r;
        EXPECT_GE(at[order[r]], due - 1e-4) << "rank " << r;
        EXPECT_LE(at[order[r]], due + 2.5 * kFrame) << "rank " << r;
    }

    EXPECT_EQ(PopOrderWithSeed(7), order);
    bool shuffled = false;
    // A fair shuffle of four leaves the creation order in 1 case out of 24, so one seed alone
    // would prove little. Once a seed has shuffled, the short circuit skips the remaining runs.
    for (int seed : {1, 2, 3, 4, 5, 6})
        shuffled = shuffled || PopOrderWithSeed(seed) != std::vector<int>{0, 1, 2, 3};
    EXPECT_TRUE(shuffled) << "six seeds all popped the stops in creation order";
}

TEST_F(CameraSwitchTest, BoardSlidesInOnTheUnscaledClockAndStaysHomeWhenAskedTwice) {
    Load(IntroScene());
    Transform& board = Obj("Board").GetTransform();
    StepSeconds(1.0);
    // At a quarter of the speed, the 0.85 s stepped below are only about 0.21 s of game time. A
    // tween on the scaled clock would still be waiting out its delay when the board is expected
    // home.
    Time::SetTimeScale(0.25f);
    CameraSwitch::Instance()->StartBoardTween();
    StepSeconds(0.25);
    EXPECT_FLOAT_EQ(board.LocalPosition().z, -30);  // still in its 0.3 s delay
    StepSeconds(0.3);
    EXPECT_GT(board.LocalPosition().z, -30);
    EXPECT_LT(board.LocalPosition().z, 0);
    StepSeconds(0.3);
    EXPECT_EQ(board.LocalPosition(), glm::vec3(0, -5, 0));

    // A second call with the board already home must leave it there at the end, not one offset
    // away.
    CameraSwitch::Instance()->StartBoardTween();
    StepSeconds(1.0);
    EXPECT_EQ(board.LocalPosition(), glm::vec3(0, -5, 0));
}

TEST_F(CameraSwitchTest, LightSetFollowsCannonMode) {
    struct Case {
        int cannonMode;
        bool normalShown;
    };
    for (const Case c : {Case{0, true}, Case{2, false}}) {
        Restart();
        // Preferences are reached through the engine, so the value is set after Restart and before
        // the load that needs it.
        engine->Prefs().SetInt("cannon_mode", c.cannonMode);
        Load(IntroScene());
        Step();
        EXPECT_EQ(Obj("LightNormal").ActiveSelf(), c.normalShown) << "cannon_mode " << c.cannonMode;
        EXPECT_EQ(Obj("LightCannon").ActiveSelf(), !c.normalShown) << "cannon_mode " << c.cannonMode;
    }
}

TEST_F(CameraSwitchTest, QuickDebugModeSkipsTheDelays) {
    Load(IntroScene({Object("Game", {{{"type", "KVGameManager"}, {"QuickDebugMode", true}}})}));
    EXPECT_FALSE(Obj("StartCam").ActiveSelf());
    const std::vector<double> at = PopTimes(0.5);
    // Without the 0.2 s lead the last rank is due at 0.125 * 3 = 0.375 s instead of 0.575 s.
    for (int i = 0; i < kStops; ++i) EXPECT_LT(at[i], 0.375 + 2.5 * kFrame) << "stop " << i;
}

}  // namespace
}  // namespace mw
