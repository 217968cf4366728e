/*
 * Builds a small playable level for the rules tests and gives them short helpers to drive and
 * inspect it. The constructor registers the component types, makes an empty scene and fills in the
 * tuning values; Build then creates the objects and runs one frame. A test therefore sets its
 * preferences and the fixture's switches first, calls Build, and only then uses the state, manager
 * and view pointers, which are null until Build fills them. From there it changes state, steps the
 * engine and reads the outcome from the managers, the clocks, the gravity or the event recorders.
 */
#pragma once
// A level scene built in code: the state manager, the leveling manager with its variables and
// pipeline, the screen manager, a canvas with the in-game screen, and the puzzle's game manager.
// Pieces (stops, marbles, partner components) are added by the test inside Build's callback, so
// everything has its creation step together, in creation order, as a loaded scene would.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/game_manager/ui_manager.h"
#include "framework/leveling/kv_level_manager.h"
#include "framework/pipeline/level_pipeline.h"
#include "framework/state/global_state_manager.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/services/event_recorder.h"
#include "platform/services/services.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_types.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/rules/kv_game_manager.h"
#include "puzzle/rules/rules_registry.h"
#include "puzzle/stops/marble_stop.h"
#include "screens/game/kv_game_view.h"
#include "screens/game/ui_validation_feedback.h"
#include "screens/screens_registry.h"
#include "support/engine_fixture.h"

namespace mw::test {

using BaseTemplate::GameState;
using BaseTemplate::GlobalStateManager;

class LevelTest : public EngineTest {
  protected:
    // The types are registered before TestScene makes the scene, so they are known by the time
    // anything is created in it.
    LevelTest() {
        Log::SetConsoleEnabled(false);
        RegisterUiTypes();
        RegisterPuzzleRulesTypes();
        RegisterScreenTypes();
        TestScene();
        vars = std::make_shared<KVLevelVariable>();
        // Tests work out their expected numbers from these values: 1.5 plus 0.5 per move reaches
        // the maximum of 3.0 after three moves, and gravity moves from -10 towards -30. Changing
        // one means recalculating the pace test and the failure timer.
        vars->TimeScale = 1.5f;
        vars->MaxTimeScale = 3.0f;
        vars->IncreaseStep = 0.5f;
        vars->Gravity = {0, -10, 0};
        vars->MaxGravity = {0, -30, 0};
        pipeline = std::make_shared<BaseTemplate::LevelPipelineScriptable>();
        pipeline->BonusSceneOccurenceStep = 5;
        // The same pipeline object is also given to ABPipelines in Build, so scenes a test adds to
        // `pipeline` are seen through either route.
        vars->LevelPipeline = pipeline;
    }

    // Creates the level; `pieces` runs inside the creation batch, after the screen and before the
    // managers. Then one frame runs (first-frame steps).
    void Build(const std::function<void()>& pieces = {}) {
        engine->BeginCreationBatch();
        // Created with a RectTransform in place of a plain transform, which the cast for
        // BuildScreen relies on.
        SceneObject& canvasObject = engine->CreateObject<RectTransform>("Canvas");
        canvasObject.AddComponent<Canvas>();
        if (withScreen) BuildScreen(static_cast<RectTransform&>(canvasObject.GetTransform()));
        // `state` and `manager` are still null while this callback runs, so pieces must not use
        // them. `view` is already set if the screen is wanted.
        if (pieces) pieces();
        SceneObject& managers = engine->CreateObject("Managers");
        state = &managers.AddComponent<GlobalStateManager>();
        // The fields of the managers are filled before the batch ends, so their first steps see
        // the configured values and not the defaults.
        state->StartState = startState;
        auto& leveling = managers.AddComponent<KVLevelManager>();
        leveling.m_LevelingVariables = vars;
        leveling.ABPipelines = {pipeline};
        managers.AddComponent<BaseTemplate::UIManager>();
        manager = &managers.AddComponent<KVGameManager>();
        manager->_isBonusLevel = bonusLevel;
        // The scene has no virtual camera, so the manager is told not to use one.
        manager->m_UsingVirtualCamera = false;
        engine->EndCreationBatch();
        Step(1);
    }

    // The object is created with a RectTransform, so the cast is valid; `size` becomes its size
    // delta under the given parent.
    SceneObject& UiBox(const std::string& name, Transform& parent, glm::vec2 size) {
        SceneObject& o = engine->CreateObject<RectTransform>(name, &parent);
        static_cast<RectTransform&>(o.GetTransform()).SetSizeDelta(size);
        return o;
    }

    // Creates the in-game screen's objects and connects by hand the fields that a scene file would
    // otherwise fill. A new field that KVGameView needs has to be connected here as well.
    void BuildScreen(RectTransform& canvas) {
        SceneObject& panel = UiBox("Game", canvas, {1080, 1920});
        auto& group = panel.AddComponent<UIGroup>();
        view = &panel.AddComponent<KVGameView>();
        view->m_CanvasGroup = &group;
        SceneObject& label = UiBox("Level", panel.GetTransform(), {300, 60});
        view->_levelLabel = &label.AddComponent<Label>();
        SceneObject& moves = UiBox("Moves", panel.GetTransform(), {200, 60});
        view->_moveCountLabel = &moves.AddComponent<Label>();
        SceneObject& marker = UiBox("Loose", panel.GetTransform(), {100, 100});
        view->_looseImage = &marker.AddComponent<Image>();
        SceneObject& combo = UiBox("Combo", panel.GetTransform(), {300, 100});
        combo.AddComponent<Image>();
        SceneObject& comboText = UiBox("Text", combo.GetTransform(), {300, 100});
        comboText.AddComponent<Label>();
        view->Combo = &combo;
        SceneObject& row = UiBox("Row", panel.GetTransform(), {500, 90});
        view->_validationFeedbackParent = static_cast<RectTransform*>(&row.GetTransform());
        view->_validationFeedSpacing = 10;
        view->_validationFeedbackPrefab = SlotPrefab(80);
        SceneObject& hud = UiBox("Hud", panel.GetTransform(), {1080, 1920});
        view->_standardGroup = &hud.AddComponent<UIGroup>();
        // This prefab has a name and no components, so an effect made from it is an empty object.
        view->_coinFX = std::make_shared<Prefab>("coins", nlohmann::json{{"name", "CoinFX"}});
    }

    // An authored slot whose empty image is `width` wide.
    static PrefabRef SlotPrefab(float width) {
        auto rect = [](float w) { return nlohmann::json{{"type", "RectTransform"}, {"SizeDelta", {w, w}}}; };
        // The component finds its two images by object name, so "Back" and "Fill" must match the
        // names of the children below.
        nlohmann::json root = {
            {"name", "Slot"},
            {"transform", rect(width)},
            {"components",
             {{{"type", "UIValidationFeedback"},
               {"_background", {{"ref", "Back"}, {"component", "Image"}}},
               {"_foreground", {{"ref", "Fill"}, {"component", "Image"}}}}}},
            {"children",
             {{{"name", "Back"}, {"transform", rect(width)}, {"components", {{{"type", "Image"}}}}},
              {{"name", "Fill"}, {"transform", rect(width)}, {"components", {{{"type", "Image"}}}}}}}};
        return std::make_shared<Prefab>("slot", root);
    }

    // A stop at `x` on the board.
    MarbleStop& AddStop(MColors color, bool required, float x = 0) {
        // The stop lies on the x axis, with y and z at 0, and holds no marble, so a required one
        // keeps the level from being won until a test fills it.
        SceneObject& o = engine->CreateObject("Stop");
        o.GetTransform().SetPosition({x, 0, 0});
        auto& stop = o.AddComponent<MarbleStop>();
        stop.SetColor(color);
        stop.SetToValidate(required);
        return stop;
    }

    // Each call makes a new asset, so two blue marbles hold different assets that agree only in
    // Type.
    static AssetRef<MarbleColor> ColorAsset(MColors color) {
        auto asset = std::make_shared<MarbleColor>();
        asset->Type = color;
        return asset;
    }

    // A marble of `color` resting at `position` (kinematic, not launched).
    Marble& AddMarble(MColors color, glm::vec3 position = {0, 0, 0}) {
        SceneObject& o = engine->CreateObject("Marble");
        o.GetTransform().SetPosition(position);
        auto& body = o.AddComponent<RigidBody>();
        // A kinematic body is not moved by gravity, so the marble stays where the test puts it,
        // however many steps run.
        body.SetKinematic(true);
        auto& marble = o.AddComponent<Marble>();
        marble.SetMarbleColor(ColorAsset(color));
        return marble;
    }

    // Usable only after Build, since `state` is null before it.
    void ChangeState(GameState s) { state->ChangeGameState(s); }
    GameState CurrentState() const { return state->CurrentGameState; }

    Services& services() { return engine->GetModule<Services>(); }
    // Recorded entries of one simulated service whose "event" is `name` (any event when empty).
    std::vector<nlohmann::json> Recorded(const char* recorder, const std::string& name = {}) {
        std::vector<nlohmann::json> out;
        // An unknown recorder name gives an empty list and no error, so a mistyped name looks the
        // same as no events.
        if (EventRecorder* r = services().FindRecorder(recorder))
            for (const auto& e : r->Entries())
                if (name.empty() || e.value("event", std::string()) == name) out.push_back(e);
        return out;
    }

    float Scale() const { return engine->GetClocks().timeScale; }
    glm::vec3 Gravity() { return engine->GetModule<PhysicsWorld>().Gravity(); }

    // These switches are read by Build, so changing them afterwards has no effect on the level.
    bool withScreen = true;
    bool bonusLevel = false;
    GameState startState = GameState::MAIN_MENU;
    std::shared_ptr<KVLevelVariable> vars;
    std::shared_ptr<BaseTemplate::LevelPipelineScriptable> pipeline;
    // Plain pointers to components on engine objects; the fixture does not own or delete them.
    // `view` stays null for the whole test when withScreen is false.
    GlobalStateManager* state = nullptr;
    KVGameManager* manager = nullptr;
    KVGameView* view = nullptr;
};

}  // namespace mw::test
