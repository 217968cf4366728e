// A press on the screen finds the collider under it through the main camera.
#include <gtest/gtest.h>

#include "platform/app/collider_picking.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

// Keeps the pointer hooks in arrival order, so one comparison shows that each came, in the right
// order and only once.
class Pressable : public Component {
    MW_COMPONENT(Pressable, Component)
public:
    std::vector<std::string> seen;
    void OnPointerDown() override { seen.push_back("down"); }
    void OnPointerUpAsButton() override { seen.push_back("click"); }
};

TEST_F(EngineTest, PressesReachTheColliderUnderThePointerThroughTheMainCamera) {
    TestScene();
    SceneObject& cam = engine->CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPosition({0, 0, -10});
    cam.AddComponent<Camera>();
    SceneObject& button = engine->CreateObject("Button");
    button.AddComponent<BoxCollider>().SetTrigger(true);
    auto& pressable = button.AddComponent<Pressable>();
    ColliderPicking& picking = engine->GetModule<ColliderPicking>();
    Step(1);

    const glm::vec2 center(Screen::Width() / 2.0f, Screen::Height() / 2.0f);
    // The middle of the screen looks from z -10 straight at the box, which was never moved from
    // its default position, while {5, 5} lies near a corner where nothing is hit and the answer is
    // null.
    EXPECT_EQ(picking.Pick(center), &button);
    EXPECT_EQ(picking.Pick({5, 5}), nullptr);

    // Down and up are injected in separate frames over the same collider, so a single press yields
    // "down" and then "click".
    Input::InjectPointer(PointerPhase::Down, center);
    Step(1);
    Input::InjectPointer(PointerPhase::Up, center);
    Step(1);
    EXPECT_EQ(pressable.seen, (std::vector<std::string>{"down", "click"}));
}

}  // namespace
}  // namespace mw::test
