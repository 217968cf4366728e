#pragma once
// A headless level for the puzzle pieces: the real colour assets, the global state, a leveling
// manager with tuning values the test sets, optionally the puzzle's game manager, and builders for
// marbles, stops and zones. One physics step per 1/60 s frame.
#include <filesystem>
#include <memory>
#include <string>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "framework/framework_registry.h"
#include "framework/leveling/kv_level_manager.h"
#include "framework/state/global_state_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/field_codec.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_types.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/puzzle_pieces_registry.h"
#include "puzzle/rules/kv_game_manager.h"
#include "puzzle/rules/rules_registry.h"
#include "puzzle/stops/marble_stop.h"
#include "screens/screens_registry.h"
#include "support/engine_fixture.h"

namespace mw::test {

class PiecesTest : public EngineTest {
  protected:
    static constexpr float kDt = 1.0f / 60.0f;

    PiecesTest() {
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        RegisterAnimationTypes();
        RegisterFrameworkTypes();
        RegisterPuzzleRulesTypes();
        RegisterScreenTypes();
        RegisterPuzzlePieceTypes();
        // The shipped colour assets and effects, so the tests load what the game loads.
        std::filesystem::copy(std::filesystem::path(MW_ASSET_ROOT) / "resources", assets.Path() / "resources",
                              std::filesystem::copy_options::recursive);
        assets.WriteJson("prefabs/marble.prefab.json", MarblePrefab());
        engine->GetClocks().fixedDelta = kDt;
        TestScene();
        vars = std::make_shared<KVLevelVariable>();
        vars->TimeScale = 1;
        vars->MaxTimeScale = 1;
        vars->IncreaseStep = 0;
        vars->Gravity = vars->MaxGravity = glm::vec3(0, -9.81f, 0);
        vars->StartForce = 0;
        vars->StartForceCannon = 0;
    }

    static nlohmann::json MarblePrefab() {
        return {{"name", "marble"},
                {"components",
                 {{{"type", "RigidBody"}},
                  {{"type", "SphereCollider"}, {"Radius", 0.25}},
                  {{"type", "Marble"}, {"MinMaxBurstParticle", {{"x", 10}, {"y", 20}}}}}},
                {"children",
                 {{{"name", "ball"}, {"components", {{{"type", "MeshRenderer"}, {"Mesh", "sphere"}}}}}}}};
    }

    // Sets designer fields through the type's field table, as a scene file would.
    void SetFields(Component& c, const nlohmann::json& fields) {
        const TypeInfo* info = TypeRegistry::Global().Find(c.TypeName());
        ASSERT_NE(info, nullptr) << c.TypeName();
        LoadContext ctx("test", &engine->Assets());
        ctx.refScene = &TestScene();
        ReadFields(info->fields, info->fromBase(&c), fields, ctx);
        ctx.RunDeferred();
        ASSERT_EQ(ctx.ErrorCount(), 0) << fields.dump();
    }

    static nlohmann::json ColorAsset(MColors c) {
        return {{"asset", std::string("resources/EColors/") + ToString(c)}};
    }

    // The global state (GAME unless told) and the leveling manager serving `vars`. With a game
    // manager, it starts the level the way a scene does: stops must exist by then.
    void BeginPlay(bool withManager, BaseTemplate::GameState state = BaseTemplate::GameState::GAME) {
        SceneObject& levels = engine->CreateObject("Leveling");
        levels.SetActive(false);
        levels.AddComponent<KVLevelManager>().SetLevelingVars(vars);
        levels.SetActive(true);
        SceneObject& gsObject = engine->CreateObject("State");
        auto& gs = gsObject.AddComponent<BaseTemplate::GlobalStateManager>();
        if (withManager) {
            gs.StartState = state;
            manager = &engine->CreateObject("GameManager").AddComponent<KVGameManager>();
        } else {
            gs.CurrentGameState = state;
        }
        World().SetGravity(vars->Gravity);
    }

    PhysicsWorld& World() { return engine->GetModule<PhysicsWorld>(); }
    void Frames(int n) { Step(n, kDt); }
    void Seconds(double s) { Frames(static_cast<int>(s / kDt + 0.5)); }

    // A marble of `color` at `pos`; `fields` are further designer values ("_launched", ...).
    template <class TMarble = Marble>
    TMarble& AddMarble(const std::string& name, const glm::vec3& pos, MColors color,
                       nlohmann::json fields = nlohmann::json::object()) {
        SceneObject& o = engine->CreateObject(name);
        o.SetActive(false);
        o.GetTransform().SetPosition(pos);
        o.AddComponent<RigidBody>();
        o.AddComponent<SphereCollider>().SetRadius(0.25f);
        SceneObject& ball = engine->CreateObject("ball", &o.GetTransform());
        ball.AddComponent<MeshRenderer>().SetMesh("sphere");
        auto& m = o.AddComponent<TMarble>();
        fields["_marbleColor"] = ColorAsset(color);
        SetFields(m, fields);
        o.SetActive(true);
        return m;
    }

    SceneObject& Zone(const std::string& name, const glm::vec3& pos, const glm::vec3& size) {
        SceneObject& o = engine->CreateObject(name);
        o.GetTransform().SetPosition(pos);
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetTrigger(true);
        return o;
    }

    template <class TStop = MarbleStop>
    TStop& AddStop(const std::string& name, const glm::vec3& pos, MColors color, bool toValidate,
                   nlohmann::json fields = nlohmann::json::object()) {
        SceneObject& o = Zone(name, pos, glm::vec3(1));
        o.SetActive(false);
        auto& stop = o.AddComponent<TStop>();
        fields["_color"] = ToString(color);
        fields["_toValidate"] = toValidate;
        SetFields(stop, fields);
        o.SetActive(true);
        return stop;
    }

    bool LossRegistered() const { return manager && manager->IsInvoking("DelayedLoose"); }
    static float Speed(const Marble& m) { return glm::length(m.Rigidbody()->Velocity()); }

    std::shared_ptr<KVLevelVariable> vars;
    KVGameManager* manager = nullptr;
};

}  // namespace mw::test
