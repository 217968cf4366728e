/*
 * Checks the developer GUI without a window: calls made during a frame are recorded as a list that
 * tests read after the step. A small component draws a label and two buttons from its frame
 * callback, so stepping the engine produces the items. Presses are scripted by button text before
 * a step and answered by the matching call in that frame. The development flag is global state, so
 * the fixture sets and restores it around the tests.
 */
#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/devgui/dev_gui.h"
#include "support/engine_fixture.h"

namespace mw {
namespace {

// Draws the reload bar's buttons each frame and counts presses.
class DevButtons : public Component {
    MW_COMPONENT(DevButtons, Component)
  public:
    int reloads = 0;
    bool show = true;
    // Draw order fixes the indices the tests use: the label is item 0, "Reload" item 1 and "Next"
    // item 2.
    void OnFrame() override {
        if (!show) return;
        DevGui::Label({0, 200, 300, 40}, "Level 3");
        // The call draws the button and also returns whether it was pressed this frame, so the
        // counter rises once for an answered press.
        if (DevGui::Button({0, 104, 216, 96}, "Reload")) ++reloads;
        DevGui::Button({216, 104, 216, 96}, "Next");
    }
};

class DevGuiTest : public test::EngineTest {
  protected:
    void SetUp() override { BuildFlavour::SetDevelopment(true); }
    // Puts back the build's own default so that the flag does not leak into later tests.
    void TearDown() override { BuildFlavour::SetDevelopment(MW_DEVELOPMENT_DEFAULT); }
};

TEST_F(DevGuiTest, HeadlessCallsAreRecordedPerFrame) {
    auto& b = engine->CreateObject("Dev").AddComponent<DevButtons>();
    Step();
    auto items = DevGui::LastFrameItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, DevGuiItemKind::Label);
    EXPECT_EQ(items[1].text, "Reload");
    EXPECT_EQ(items[1].rect.y, 104);
    EXPECT_FALSE(items[1].pressed);
    EXPECT_EQ(b.reloads, 0);
    Step();
    EXPECT_EQ(DevGui::LastFrameItems().size(), 3u) << "each frame starts a fresh list";
    b.show = false;
    Step();
    EXPECT_TRUE(DevGui::LastFrameItems().empty());
}

TEST_F(DevGuiTest, ScriptedPressAnswersOnceInTheNextFrame) {
    auto& b = engine->CreateObject("Dev").AddComponent<DevButtons>();
    Step();
    // Must come before the step: the press waits until a button with this text is drawn in the
    // next frame.
    DevGui::PressButton("Reload");
    Step();
    EXPECT_EQ(b.reloads, 1);
    EXPECT_TRUE(DevGui::LastFrameItems()[1].pressed);
    // Three further frames draw the same button; a press that was not used up would raise the
    // count to 4.
    Step(3);
    EXPECT_EQ(b.reloads, 1);
    // A press nobody answers in the next frame lapses.
    b.show = false;
    DevGui::PressButton("Reload");
    Step();
    // The button is back one frame too late. If the press were still waiting, this step would
    // raise the count to 2.
    b.show = true;
    Step();
    EXPECT_EQ(b.reloads, 1);
}

TEST_F(DevGuiTest, ReleaseBuildsIgnoreTheCalls) {
    // Runs after SetUp has turned development on, so it overrides the fixture for this test. Both
    // the scripted press and the drawing calls must then have no effect.
    BuildFlavour::SetDevelopment(false);
    auto& b = engine->CreateObject("Dev").AddComponent<DevButtons>();
    DevGui::PressButton("Reload");
    Step();
    EXPECT_EQ(b.reloads, 0);
    EXPECT_TRUE(DevGui::LastFrameItems().empty());
}

}  // namespace
}  // namespace mw
