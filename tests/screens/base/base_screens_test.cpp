// The template's base screens in an authored level scene: the main menus, the success screen's
// continue and the failure screen's timed continue.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "framework/framework_registry.h"
#include "framework/game_manager/game_manager.h"
#include "framework/roles/meta_panel_roles.h"
#include "framework/state/global_state_manager.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_types.h"
#include "screens/base/failure_view.h"
#include "screens/base/main_menu_view.h"
#include "screens/base/main_menu_view_lite.h"
#include "screens/base/success_view.h"
#include "screens/screens_registry.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

using namespace BaseTemplate;
using nlohmann::json;

// A shop panel that is open from the moment it is added, so adding it to the scene is all a test
// needs to have an open shop.
class FakeShop : public Component, public IShopPanel {
    MW_COMPONENT(FakeShop, Component)
  public:
    bool IsOpen() const override { return open; }
    void Open() override { open = true; }
    bool open = true;
};

// A reference to a component needs both the object's path and the component's type, since one
// object can carry several.
json JRef(const std::string& path, const std::string& component) {
    return {{"ref", path}, {"component", component}};
}

// The screen's group is given as a path under Canvas, so the panel works only as a direct child of
// the Canvas object under this same name. The screen is taken by value, and the caller's copy
// keeps its fields.
json Panel(const std::string& name, json screen, json children = json::array()) {
    screen["m_CanvasGroup"] = JRef("Canvas/" + name, "UIGroup");
    return {{"name", name},
            {"transform", {{"type", "RectTransform"}, {"SizeDelta", {1080, 1920}}}},
            {"components", {{{"type", "UIGroup"}}, screen}},
            {"children", children}};
}

json Element(const std::string& name, json components) {
    return {{"name", name}, {"transform", {{"type", "RectTransform"}}}, {"components", components}};
}

// Tests set these with designated initializers, which must follow the order of the members here.
// Moving a member can break the calls to Load.
struct SceneOptions {
    std::string menu = "MainMenuView";
    bool bonus = false;
    // 0 shows the title text and 1 the title image. Any other value is logged and changes neither.
    int titleMode = 0;
    bool timedFailure = true;
};

// The constructor registers the component types and writes the level data. Load then writes a
// scene with managers, a menu, a failure panel and a success panel, loads it and runs one frame.
// Tests click buttons or change the game state and read the outcome from the state manager, the
// labels or the count of scene loads. Continuing goes through the pipeline back to the same scene
// file, so a successful continue shows as loads rising from 1 to 2.
class BaseScreensTest : public EngineTest {
  protected:
    BaseScreensTest() {
        Log::SetConsoleEnabled(false);
        // Scenes name their components by type, so the types must be registered before the first
        // load.
        RegisterUiTypes();
        RegisterFrameworkTypes();
        RegisterScreenTypes();
        assets.WriteJson("data/vars.asset.json", {{"type", "KVLevelVariable"}});
        assets.WriteJson("data/pipeline.asset.json",
                         {{"type", "LevelPipelineScriptable"}, {"ReloadSameScene", true}});
        // The subscription is made before any scene is loaded, so the test's own Load counts as
        // the first.
        engine->SceneLoaded.Subscribe([this](Scene&) { ++loads; });
    }

    // It can be called again in the same test: the scene file is overwritten and loaded anew,
    // while the engine and its preferences stay.
    void Load(const SceneOptions& o = {}) {
        json menu = {{"type", o.menu},
                     {"m_Level", JRef("Canvas/Menu/Level", "Label")},
                     {"m_Title", JRef("Canvas/Menu/Title", "Label")},
                     {"m_TitleImage", JRef("Canvas/Menu/TitleImage", "Image")},
                     {"m_TitleDisplay", o.titleMode},
                     {"_playButton", JRef("Canvas/Menu/Play", "Button")}};
        json scene = {
            {"objects",
             {{{"name", "Managers"},
               {"components",
                {{{"type", "GlobalStateManager"}},
                 {{"type", "KVLevelManager"},
                  {"m_LevelingVariables", {{"asset", "data/vars"}}},
                  {"ABPipelines", {{{"asset", "data/pipeline"}}}}},
                 {{"type", "UIManager"}},
                 {{"type", "GameManager"}, {"m_UsingVirtualCamera", false}, {"_isBonusLevel", o.bonus}}}}},
              {{"name", "Canvas"},
               {"transform", {{"type", "RectTransform"}}},
               {"components", {{{"type", "Canvas"}}}},
               {"children",
                {Panel("Menu", menu,
                       {Element("Level", {{{"type", "Label"}}}), Element("Title", {{{"type", "Label"}}}),
                        Element("TitleImage", {{{"type", "Image"}}}),
                        Element("Play", {{{"type", "Image"}}, {{"type", "Button"}}})}),
                 Panel("Failure",
                       {{"type", "FailureView"},
                        {"_timed", o.timedFailure},
                        {"_duration", 2},
                        {"_continueButton", JRef("Canvas/Failure/Continue", "Button")}},
                       {Element("Continue", {{{"type", "Image"}}, {{"type", "Button"}}})}),
                 Panel("Success", {{"type", "SuccessView"}})}}}}}};
        assets.WriteJson("scenes/level.scene.json", scene);
        engine->LoadScene("scenes/level");
        // One frame lets the screens start and fill in their labels before a test reads them.
        Step(1);
    }

    // The result is null when the object or its component is missing. Most tests use it at once,
    // so a wrong path ends in a crash and not a failed check.
    template <class T>
    T* Find(const std::string& path) {
        SceneObject* o = engine->ActiveScene()->Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // The manager lives in the loaded scene, so Load has to come first. It is looked up on each
    // call because a reload replaces it.
    GlobalStateManager& State() { return *GlobalStateManager::Instance(); }
    void StepGame(double seconds) {
        // The loop compares against the clock with a slack of 1e-9. Without it a sum of frame
        // times that falls just short through rounding would run one frame too many.
        const double until = engine->GetClocks().now + seconds;
        while (engine->GetClocks().now < until - 1e-9) Step(1);
    }

    int loads = 0;
};

TEST_F(BaseScreensTest, TheMainMenuShowsTheNextLevelAndStartsItOnPlay) {
    // The stored level counts from 0 and the label from 1, so 2 is shown as 3. It is set before
    // Load because the label is filled in at the start.
    engine->Prefs().SetInt("LEVEL_ID", 2);
    Load();
    EXPECT_EQ(Find<Label>("Canvas/Menu/Level")->Text(), "LEVEL : 3");
    EXPECT_EQ(Find<UIGroup>("Canvas/Menu")->Alpha(), 1) << "the start state's screen is shown at once";
    EXPECT_TRUE(engine->ActiveScene()->Find("Canvas/Menu/Title")->ActiveSelf());
    EXPECT_FALSE(engine->ActiveScene()->Find("Canvas/Menu/TitleImage")->ActiveSelf());
    Find<Button>("Canvas/Menu/Play")->Click();
    EXPECT_EQ(State().CurrentGameState, GameState::GAME);
}

TEST_F(BaseScreensTest, AnOpenShopKeepsTheMainMenuFromStarting) {
    Load();
    // The shop is added after the menu has started, so the menu must look for it when Play is
    // clicked.
    engine->CreateObject("Shop").AddComponent<FakeShop>();
    Find<Button>("Canvas/Menu/Play")->Click();
    EXPECT_EQ(State().CurrentGameState, GameState::MAIN_MENU);
}

TEST_F(BaseScreensTest, OnABonusLevelOnlyTheFullMainMenuSaysBonusLevel) {
    engine->Prefs().SetInt("LEVEL_ID", 2);
    Load({.bonus = true, .titleMode = 1});
    EXPECT_EQ(Find<Label>("Canvas/Menu/Level")->Text(), "BONUS LEVEL");
    EXPECT_FALSE(engine->ActiveScene()->Find("Canvas/Menu/Title")->ActiveSelf());
    EXPECT_TRUE(engine->ActiveScene()->Find("Canvas/Menu/TitleImage")->ActiveSelf());

    // The stored level carries over from the first load, so the lite menu shows the plain level
    // number even on a bonus level.
    Load({.menu = "MainMenuViewLite", .bonus = true});
    EXPECT_EQ(Find<Label>("Canvas/Menu/Level")->Text(), "LEVEL : 3");
}

TEST_F(BaseScreensTest, TheLiteMenuHidesAtOnceAndIgnoresTheShop) {
    Load({.menu = "MainMenuViewLite"});
    engine->CreateObject("Shop").AddComponent<FakeShop>();
    Find<Button>("Canvas/Menu/Play")->Click();
    EXPECT_EQ(State().CurrentGameState, GameState::GAME);
    // No frame has run since the click, so a fade could not have reached 0 yet.
    EXPECT_EQ(Find<UIGroup>("Canvas/Menu")->Alpha(), 0) << "hidden instantly, not faded";
}

TEST_F(BaseScreensTest, AnUnknownTitleModeIsLoggedAndLeavesTheTitleAlone) {
    // The capture starts before Load, since the message is logged while the menu starts.
    LogCapture log;
    Load({.titleMode = 7});
    EXPECT_TRUE(log.Contains("Title display mode not found"));
    EXPECT_TRUE(engine->ActiveScene()->Find("Canvas/Menu/Title")->ActiveSelf());
    // Title and image are both still active, as the scene file has them, because neither was
    // switched.
    EXPECT_TRUE(engine->ActiveScene()->Find("Canvas/Menu/TitleImage")->ActiveSelf());
}

TEST_F(BaseScreensTest, ATimedFailureScreenReloadsTheLevelByItself) {
    Load();
    State().ChangeGameState(GameState::FAILURE);
    ASSERT_EQ(loads, 1);
    // The panel's duration is 2 s: at 1.9 s nothing may have happened yet, and at 2.1 s the reload
    // must be done.
    StepGame(1.9);
    EXPECT_EQ(loads, 1);
    StepGame(0.2);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(State().CurrentGameState, GameState::MAIN_MENU) << "a fresh copy of the level";
}

TEST_F(BaseScreensTest, ContinuingFirstCancelsTheTimedContinue) {
    Load();
    State().ChangeGameState(GameState::FAILURE);
    // Halfway through the 2 s the timed continue is still pending, which the check below makes
    // sure of before the click.
    StepGame(1.0);
    auto* failure = Find<FailureView>("Canvas/Failure");
    ASSERT_TRUE(failure->IsInvoking("OnContinueButton"));
    Find<Button>("Canvas/Failure/Continue")->Click();
    EXPECT_FALSE(failure->IsInvoking("OnContinueButton"));
    // The load takes place in the next frame, not during the click.
    Step(1);
    EXPECT_EQ(loads, 2);
}

TEST_F(BaseScreensTest, TheSuccessScreenContinuesOnce) {
    Load();
    // The pointer belongs to the first copy of the scene, so every use of it comes before the step
    // that reloads.
    auto* success = Find<SuccessView>("Canvas/Success");
    LogCapture log;
    success->Continue();
    success->Continue();
    // The message carries the flag as it was on the call: False the first time, True the second.
    // The flag is what makes the second call do nothing more.
    EXPECT_EQ(log.Count("Succes view : Continue !False"), 1u);
    EXPECT_EQ(log.Count("Succes view : Continue !True"), 1u);
    EXPECT_TRUE(success->OnContinue());
    Step(1);
    // One load came from the test and one from the two calls together.
    EXPECT_EQ(loads, 2) << "the pipeline reloads the same scene";
}

TEST_F(BaseScreensTest, WithoutALevelingManagerTheSuccessScreenLoadsNothing) {
    // A bare test scene is used in place of Load, so there is no leveling manager and also no UI
    // manager. That is why Init is called by hand.
    TestScene();
    auto& success = engine->CreateObject("Success").AddComponent<SuccessView>();
    success.Init();
    success.Continue();
    // The flag stays false when there is nothing to continue to.
    EXPECT_FALSE(success.OnContinue());
    Step(1);
    EXPECT_EQ(loads, 0);
}

}  // namespace
}  // namespace mw::test
