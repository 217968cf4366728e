// The play camera frames every shipped board on phone and tablet screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "game/game_registry.h"
#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/camera_brain.h"
#include "platform/render/screen.h"
#include "platform/services/services.h"
#include "puzzle/cameras/camera_auto_focus.h"
#include "puzzle/cameras/camera_bounds.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/spawners/marble_spawner.h"
#include "puzzle/stops/marble_stop.h"

namespace mw::test {
namespace {

// What may not be cut: a stop's marker and a queued marble reach this far from their point.
constexpr float kPieceRadius = 1.0f;

struct Aspect {
    const char* name;
    int width, height;
};

// Names the shape in the test's name rather than its bytes.
void PrintTo(const Aspect& aspect, std::ostream* out) {
    *out << aspect.name;
}

// 9:21 (the tallest phones) to 3:4 (tablets).
constexpr Aspect kAspects[] = {
    {"9x21", 900, 2100}, {"9x19_5", 900, 1950}, {"9x16", 900, 1600}, {"3x4", 1200, 1600}};

std::vector<std::string> ShippedLevels() {
    Engine engine(MW_ASSET_ROOT);
    engine.LoadBuildOrder();
    std::vector<std::string> levels(engine.BuildOrder().begin() + 1, engine.BuildOrder().end());
    return levels;
}

class ScreenSize {
  public:
    ScreenSize(int w, int h) : _saved(Screen::VirtualSize()) { Screen::SetVirtualSize(w, h); }
    ~ScreenSize() { Screen::SetVirtualSize(_saved.x, _saved.y); }

  private:
    glm::ivec2 _saved;
};

// One screen shape a test, so that the shapes run side by side as the level set grows.
class FramingTest : public ::testing::TestWithParam<Aspect> {};

TEST_P(FramingTest, EveryStopAndSpawnerOfEveryShippedLevelIsInView) {
    static const bool registered = [] {
        RegisterEngineTypesAndCommands();
        game::RegisterAll();
        return true;
    }();
    (void)registered;
    const std::vector<std::string> levels = ShippedLevels();
    ASSERT_FALSE(levels.empty());
    const Aspect& aspect = GetParam();
    ScreenSize screen(aspect.width, aspect.height);
    for (const std::string& level : levels) {
        SCOPED_TRACE(level + " on " + aspect.name);
        Engine engine(MW_ASSET_ROOT);
        engine.LoadBuildOrder();
        engine.GetModule<Services>().Init({});
        engine.LoadScene(level);
        // Past the intro: the start camera is off at 0.5 s and the blend takes 1.1 s.
        for (int i = 0; i < 110; ++i) engine.Tick(1.0 / 60);
        const Camera* cam = Camera::Main();
        ASSERT_NE(cam, nullptr);
        const CameraBrain* brain = engine.FindAny<CameraBrain>();
        ASSERT_TRUE(brain && !brain->IsBlending());
        const CameraAutoFocus* focus = engine.FindAny<CameraAutoFocus>();
        ASSERT_TRUE(focus && focus->Done()) << "the zoom settles";
        const std::vector<glm::vec3> points = CameraBounds::CollectPlayPoints(engine);
        ASSERT_FALSE(points.empty());
        for (const glm::vec3& p : points) {
            for (const glm::vec3 edge : {glm::vec3(-1, -1, 0), glm::vec3(1, 1, 0)}) {
                const glm::vec3 v = cam->WorldToViewportPoint(p + edge * kPieceRadius);
                EXPECT_TRUE(v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1)
                    << "point (" << p.x << ", " << p.y << ") at viewport (" << v.x << ", " << v.y
                    << "), zoom " << focus->Zoom();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreenShape, FramingTest, ::testing::ValuesIn(kAspects),
                         [](const ::testing::TestParamInfo<Aspect>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace mw::test
