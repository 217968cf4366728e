/*
 * Makes the level props known to the type registry and offers two driver commands over them.
 * read_props gathers a JSON snapshot by running Each once per prop type, with a small lambda
 * adding the fields special to that type. snap_level changes things: it hands the active scene to
 * LevelSnapper and turns a failure into a CommandError. The two Register functions are the entry
 * points; the handlers stay private to this unit.
 */
#include "puzzle/props/props_registry.h"

#include <nlohmann/json.hpp>

#include "platform/core/command_table.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry_impl.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/props/animate_on_trigger.h"
#include "puzzle/props/animation_chariot.h"
#include "puzzle/props/animation_starter.h"
#include "puzzle/props/auto_rotate.h"
#include "puzzle/props/board_assembly.h"
#include "puzzle/props/level_pools.h"
#include "puzzle/props/level_snapper.h"
#include "puzzle/props/ping_pong_scale_tweener.h"
#include "puzzle/props/ping_pong_translate.h"
#include "puzzle/props/reset_rigidbody_center.h"
#include "puzzle/props/shake_object.h"
#include "puzzle/props/sleep_on_start.h"
#include "puzzle/props/smart_raycaster.h"
#include "puzzle/props/spawner_test.h"
#include "puzzle/props/touch_sphere_feedback.h"
#include "puzzle/props/ui_follow_world_position.h"

namespace mw {

void RegisterPropTypes() {
    // The list mixes scene components with the data assets of the per-level choosers; both kinds
    // are registered by the same call.
    RegisterTypes<AnimationStarter, AnimationChariot, AnimateOnTrigger, ShakeObject, ResetRigidbodyCenter,
                  PingPongScaleTweener, SleepOnStart, PingPongTranslate, AutoRotate, UIFollowWorldPosition,
                  TouchSphereFeedback, SPAWNER_TEST, SmartRaycaster, ColorPool, MaterialPool, PropPool,
                  Module, SnapPoint, Snapable, ColorSetter>();
}

namespace {

using nlohmann::json;

// Always x, y, z in that order; it serves positions, scales and Euler angles alike.
json Vec(const glm::vec3& v) {
    return json::array({v.x, v.y, v.z});
}

// T is named by the caller and F is deduced from the lambda. The helper writes the path and
// describe adds the rest to the same entry, so a describe function must not reuse the key "path".
template <class T, class F>
json Each(Engine& engine, F&& describe) {
    // Starts as an array so that a type with no objects reads as [] and not as null.
    json out = json::array();
    for (T* c : engine.FindAll<T>()) {
        // An object on its way out can still be found by the search, and would otherwise be
        // reported as live.
        if (c->IsBeingDestroyed()) continue;
        // The double braces matter: one pair inside an outer list makes a JSON object, while
        // single braces would make a two-element array.
        json entry = {{"path", ObjectPath(c->Owner())}};
        describe(*c, entry);
        out.push_back(std::move(entry));
    }
    return out;
}

// Takes no arguments from the request and only reads state. Each top-level key holds an array with
// one entry per live object.
json ReadProps(Engine& engine, const json&) {
    json out;
    out["rides"] = Each<AnimationChariot>(engine, [](AnimationChariot& c, json& e) {
        const Marble* m = c.CarriedMarble();
        // Both branches are wrapped in json because the conditional needs one common type; a ride
        // without a marble shows null.
        e["marble"] = m ? json(m->Owner().Name()) : json(nullptr);
        e["position"] = Vec(c.Seat().Position());
        e["progress"] = c.Progress();
        e["destroyOnEnd"] = c.DestroyOnEnd();
    });
    out["starters"] =
        Each<AnimationStarter>(engine, [](AnimationStarter& s, json& e) { e["validCount"] = s.ValidCount; });
    out["triggered"] =
        Each<AnimateOnTrigger>(engine, [](AnimateOnTrigger& a, json& e) { e["started"] = a.Started(); });
    out["locks"] = Each<ResetRigidbodyCenter>(engine, [](ResetRigidbodyCenter& l, json& e) {
        e["locked"] = l.Locked();
        // An unsigned number of degrees, so it tells how far the part is from its rest rotation
        // but not in which direction.
        e["angle"] = l.AngleToRest();
    });
    out["movers"] = Each<PingPongTranslate>(engine, [](PingPongTranslate& m, json& e) {
        e["phase"] = PingPongTranslate::PhaseName(m.CurrentPhase());
        e["rounds"] = m.Rounds();
        e["localPosition"] = Vec(m.GetTransform().LocalPosition());
    });
    out["pulsers"] = Each<PingPongScaleTweener>(engine, [](PingPongScaleTweener& p, json& e) {
        // Comes from the running tween as well as the stored phase, so a pulser whose cycles are
        // used up reads "idle".
        e["phase"] = p.Phase();
        e["scale"] = Vec(p.GetTransform().LocalScale());
    });
    out["shakers"] = Each<ShakeObject>(engine, [](ShakeObject& s, json& e) {
        e["shaking"] = s.IsShaking();
        e["rest"] = Vec(s.RestPosition());
    });
    out["rotators"] = Each<AutoRotate>(
        engine, [](AutoRotate& r, json& e) { e["rotation"] = Vec(r.GetTransform().EulerAngles()); });
    return out;
}

// Development builds only: it rewrites a file under assets/scenes.
json SnapLevel(Engine& engine, const json&) {
    // Checked before the scene is touched, so other builds neither move objects nor write files.
    if (!BuildFlavour::IsDevelopment()) throw CommandError("snap_level is a development-build tool");
    Scene* scene = engine.ActiveScene();
    if (!scene) throw CommandError("no scene is loaded");
    std::vector<std::string> moved;
    std::string error;
    // The text filled in by SnapAndWrite becomes the command's error message.
    if (!LevelSnapper::SnapAndWrite(engine, *scene, moved, error)) throw CommandError(error);
    // Two key and value pairs make a JSON object; moved becomes an array of paths, empty when
    // everything was already in place.
    return {{"scene", scene->Path()}, {"moved", moved}};
}

}  // namespace

void RegisterPropCommands() {
    CommandTable::Global().Add(
        "read_props",
        "the props' states: rides (marble, position, progress), starters (validCount), triggered "
        "animations, lock parts (locked, angle), movers (phase), pulsers, shakers, rotators",
        ReadProps);
    CommandTable::Global().Add(
        "snap_level",
        "development builds: snaps the loaded scene's modules to each other and its Snapable objects to "
        "the grid, and writes the new positions back to the scene's file -> moved (object paths)",
        SnapLevel);
}

}  // namespace mw
