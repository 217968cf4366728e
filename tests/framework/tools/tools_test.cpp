/*
 * Checks the developer overlays by reading the items DevGui drew in the last frame and by pressing
 * buttons through their text. One part follows Remote's status box from red to green, the other
 * the bar of level buttons that ReLoader draws outside the entry scene. A press takes effect while
 * frames are stepped, so tests step before they read the LEVEL_ID preference or the active scene.
 * The development flag is shared state and is set back to true by tests that clear it.
 */
#include <gtest/gtest.h>

// The developer overlays. This file reads DevGui's items, so it keeps clear of the services'
// headers (both declare a ScreenRect) and reaches them through remote_test.cpp.
#include <gtest/gtest.h>

#include "framework/framework_registry.h"
#include "framework/remote/remote.h"
#include "framework/tools/re_loader.h"
#include "platform/devgui/dev_gui.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/screen.h"
#include "support/engine_fixture.h"

namespace mw::test {

// Declared by hand because no header offers them. The signatures and the namespace must match the
// definitions in remote_test.cpp, so they stay outside the unnamed namespace; a mismatch shows up
// only at link time.
void OverrideRemoteValue(Engine& engine, const std::string& key, const std::string& value);
void MakeRemoteConfigReady(Engine& engine);

namespace {

// Returns copies, so a result can still be examined after more frames have been drawn.
std::vector<DevGuiItem> Drawn(DevGuiItemKind kind) {
    std::vector<DevGuiItem> out;
    for (const DevGuiItem& item : DevGui::LastFrameItems())
        if (item.kind == kind) out.push_back(item);
    return out;
}

class OverlayTest : public EngineTest {
  protected:
    OverlayTest() {
        RegisterFrameworkTypes();
        BuildFlavour::SetDevelopment(true);
    }
    PreferenceStore& prefs() { return engine->Prefs(); }
    void WriteScene(const std::string& path, const nlohmann::json& objects) {
        assets.WriteJson(path + ".scene.json", {{"objects", objects}});
    }
    // The step after the request lets the load finish and the new scene run a frame before the
    // test goes on.
    void Load(int buildIndex) {
        engine->LoadScene(buildIndex);
        Step();
    }
};

TEST_F(OverlayTest, RemoteShowsItsStatusBoxInDevelopmentBuilds) {
    TestScene();
    // At least one value must be non-empty, since a fetch in which all are empty does not count as
    // done and the box would stay red.
    OverrideRemoteValue(*engine, "banned_lvl2", "x");
    engine->CreateObject("Remote").AddComponent<BaseTemplate::Remote>();
    Step();
    auto boxes = Drawn(DevGuiItemKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "red");
    EXPECT_FLOAT_EQ(boxes[0].rect.width, 32);
    EXPECT_FLOAT_EQ(boxes[0].rect.height, 8);
    EXPECT_FLOAT_EQ(boxes[0].rect.x, 0);
    // The y axis starts at the bottom of the screen, so the box's lower edge plus its height of 8
    // gives the top.
    EXPECT_FLOAT_EQ(boxes[0].rect.y + 8, static_cast<float>(Screen::Height())) << "at the top of the screen";
    MakeRemoteConfigReady(*engine);
    Step(3);  // ready in the next frame's pump, fetched in the frame after, drawn green from then on
    boxes = Drawn(DevGuiItemKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "green");

    BuildFlavour::SetDevelopment(false);
    Step();
    EXPECT_TRUE(Drawn(DevGuiItemKind::Box).empty());
    BuildFlavour::SetDevelopment(true);
}

class ReLoaderTest : public OverlayTest {
  protected:
    ReLoaderTest() {
        WriteScene("scenes/entry", {{{"name", "DevTools"}, {"components", {{{"type", "ReLoader"}}}}}});
        WriteScene("scenes/level", {{{"name", "Empty"}}});
        // The order gives the entry scene index 0 and the level scene index 1, the numbers passed
        // to Load below.
        engine->SetBuildOrder({"scenes/entry", "scenes/level"});
    }
    // Steps a frame first, so the buttons belong to the scene as it is now.
    std::vector<DevGuiItem> Buttons() {
        Step();
        return Drawn(DevGuiItemKind::Button);
    }
    // The default of -1 tells a missing key from a stored level 0.
    int Level() { return prefs().GetInt("LEVEL_ID", -1); }
};

TEST_F(ReLoaderTest, FiveButtonsOutsideTheEntrySceneOnly) {
    Load(0);
    EXPECT_TRUE(Buttons().empty());
    Load(1);
    const auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 5u);
    const char* names[] = {"PREV", "MENU", "RELOAD", "RESET", "NEXT"};
    // The division is done in integers before the cast, so a button is a whole number of pixels
    // wide; a screen of 1082 would give 216, with 2 pixels left over.
    const float width = static_cast<float>(Screen::Width() / 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(buttons[i].text, names[i]);
        EXPECT_FLOAT_EQ(buttons[i].rect.x, i * width);
        EXPECT_FLOAT_EQ(buttons[i].rect.width, width);
        EXPECT_FLOAT_EQ(buttons[i].rect.height, 96);
        // The y of a button is 8, as 104 less its height of 96.
        EXPECT_FLOAT_EQ(buttons[i].rect.y + buttons[i].rect.height, 104)
            << "top edge 104 px above the bottom";
        EXPECT_FLOAT_EQ(buttons[i].fontSize, 32);
    }
}

TEST_F(ReLoaderTest, ButtonsMoveTheLevelAndRunTheEntrySequenceAgain) {
    Load(0);
    Load(1);
    prefs().SetInt("LEVEL_ID", 4);
    // The rows depend on one another, as the level carries over: 4 becomes 5 with NEXT, 4 again
    // with PREV, stays there for RELOAD and MENU, and ends at 0 with RESET. RELOAD alone stays in
    // the level scene, and RESET must come last because it clears the preferences.
    struct {
        const char* button;
        int level;
        int scene;
    } presses[] = {{"NEXT", 5, 0}, {"PREV", 4, 0}, {"RELOAD", 4, 1}, {"MENU", 4, 0}, {"RESET", 0, 0}};
    for (auto p : presses) {
        SCOPED_TRACE(p.button);
        // Most presses end in the entry scene, where no bar is drawn, so the level scene is loaded
        // again before the next one.
        Load(1);
        prefs().SetString("other", "kept?");
        DevGui::PressButton(p.button);
        Step(2);
        // After RESET a merely deleted key would read as -1, so the expected 0 shows that the
        // level is written again after the deletion.
        EXPECT_EQ(Level(), p.level);
        EXPECT_EQ(engine->ActiveScene()->BuildIndex(), p.scene);
    }
    EXPECT_FALSE(prefs().HasKey("other")) << "RESET deletes every preference";
    Load(1);
    prefs().SetInt("LEVEL_ID", 0);
    DevGui::PressButton("PREV");
    Step(2);
    EXPECT_EQ(Level(), 0) << "PREV stops at level 0";
}

TEST_F(ReLoaderTest, TheEntrySceneLoadedAgainBringsNoSecondBar) {
    Load(0);
    Load(0);
    // The bar's object came from the entry scene and is still there in the level scene, so it
    // outlives scene loads. Loading the entry scene twice could leave two of them, which would
    // draw 10 buttons.
    Load(1);
    EXPECT_EQ(Buttons().size(), 5u);
    prefs().SetInt("LEVEL_ID", 1);
    DevGui::PressButton("NEXT");
    Step();
    // A second bar answering the same press would have moved the level from 1 to 3.
    EXPECT_EQ(Level(), 2) << "one press moves one level";
}

TEST_F(ReLoaderTest, ReleaseBuildsDrawNothing) {
    BuildFlavour::SetDevelopment(false);
    Load(0);
    Load(1);
    EXPECT_TRUE(Buttons().empty());
    BuildFlavour::SetDevelopment(true);
}

}  // namespace
}  // namespace mw::test
