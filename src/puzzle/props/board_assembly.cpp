/*
 * Fits board pieces together and collects the renderers to be coloured. Module and Snapable each
 * move their own object and answer whether they did, so a caller can record the changes;
 * ColorSetter moves nothing and just fills its references. Module finds its neighbours through
 * physics raycasts, while Snapable works from its object's position alone.
 */
#include "puzzle/props/board_assembly.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh_renderer.h"

namespace mw {

void Module::Describe(TypeBuilder<Module>&) {}
void SnapPoint::Describe(TypeBuilder<SnapPoint>&) {}

bool Module::CheckSnap() {
    PhysicsWorld& physics = GetEngine().GetModule<PhysicsWorld>();
    const std::uint32_t mask = 1u << kSnapPointsLayer;
    for (const SnapPoint* own : Owner().GetComponentsInChildren<SnapPoint>()) {
        const Transform& t = own->GetTransform();
        const auto hit = physics.Raycast(t.Position(), t.Up(), kSnapReach, mask, true);
        if (!hit) continue;
        // The collider may sit on a child of the connector, so the connector is looked up through
        // the parents.
        const SnapPoint* other = hit->collider->Owner().GetComponentInParent<SnapPoint>();
        // A connector of this same module is not a neighbour.
        if (!other || other->Owner().GetComponentInParent<Module>() == this) continue;
        Log::Info("Snaping:  " + own->Owner().Name() + ", " + other->Owner().Name());
        GetTransform().Translate(other->GetTransform().Position() - t.Position());
        // One match ends the search, since shifting again for a second connector could pull the
        // first pair apart.
        return true;
    }
    return false;
}

void Snapable::Describe(TypeBuilder<Snapable>& t) {
    t.Field("_zPosition", &Snapable::_zPosition);
    t.Field("_snapValue", &Snapable::_snapValue).Min(0);
}

float Snapable::SnapCoordinate(float v, float step) {
    // Written as a negation so that a NaN step also returns v. With step 0.5, 1.25 is 2.5 steps,
    // rounds to 2 and gives 1.0; 1.75 is 3.5 steps, rounds to 4 and gives 2.0.
    if (!(step > 0)) return v;
    // nearbyint keeps the default rounding: ties go to the even neighbour.
    return std::nearbyint(v / step) * step;
}

bool Snapable::Snap() {
    Transform& t = GetTransform();
    const glm::vec3 p = t.Position();
    const glm::vec3 snapped(SnapCoordinate(p.x, _snapValue), SnapCoordinate(p.y, _snapValue), _zPosition);
    if (snapped == p) return false;
    t.SetPosition(snapped);
    return true;
}

void ColorSetter::Describe(TypeBuilder<ColorSetter>& t) {
    t.Field("Palette", &ColorSetter::Palette);
    t.Field("Background", &ColorSetter::Background);
    t.Field("Board", &ColorSetter::Board);
    t.Field("Tubes", &ColorSetter::Tubes);
    t.Field("EmittersMesh", &ColorSetter::EmittersMesh);
}

void ColorSetter::FindRenderers() {
    // Cleared first so that a repeated search neither keeps old references nor lists a renderer
    // twice.
    Background = nullptr;
    Board = nullptr;
    Tubes.clear();
    EmittersMesh.clear();
    GetEngine().ForEachOf<MeshRenderer>([this](MeshRenderer& r) {
        const std::string& name = r.Owner().Name();
        // For the two single slots the first match visited wins; the lists take every match. Upper
        // and lower case matter.
        if (name == "background" && !Background) Background = &r;
        if (name == "Board" && !Board) Board = &r;
        if (name == "Emitter_Tube") EmittersMesh.emplace_back(&r);
        if (name.find("LD") != std::string::npos) Tubes.emplace_back(&r);
    });
}

}  // namespace mw
