/*
 * Casts a ray down to find the stop below, then follows one marble at a time from where it entered
 * the zone. The trigger handler chooses the marble and stores its entry point; OnFrame turns the
 * distance from that point into a 0 to 1 squash progress until it reaches 1 or the marble stops or
 * is gone.
 */
#include "puzzle/stops/bumper.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/marbles/puzzle_context.h"
#include "puzzle/stops/marble_stop.h"

namespace mw {

namespace {
constexpr float kProbeLength = 1;
// Steps past the bumper's own zone when the probe starts inside it.
constexpr int kMaxProbeHits = 4;
constexpr float kProbeSkin = 0.001f;
}  // namespace

void Bumper::Describe(TypeBuilder<Bumper>& t) {
    t.Field("_marbleSize", &Bumper::_marbleSize).Min(0.001f);
}

void Bumper::FindStopUnder() {
    glm::vec3 origin = GetTransform().Position();
    float remaining = kProbeLength;
    PhysicsWorld& physics = GetEngine().GetModule<PhysicsWorld>();
    for (int i = 0; i < kMaxProbeHits && remaining > 0; ++i) {
        auto hit = physics.Raycast(origin, kWorldDown, remaining, kAllLayers, true);
        if (!hit || !hit->collider) return;
        SceneObject& o = hit->collider->Owner();
        // The bumper's own colliders are stepped over: the ray restarts just beyond the hit, so it
        // can't meet the same surface again. A hit at 0.3 leaves 1 - 0.301 = 0.699 to search.
        if (o.GetTransform().IsChildOf(GetTransform()) || &o == &Owner()) {
            const float advance = hit->distance + kProbeSkin;
            origin += kWorldDown * advance;
            remaining -= advance;
            continue;
        }
        // The first foreign object ends the search even when it carries no stop; _stopUnder then
        // stays unset.
        if (MarbleStop* stop = o.GetComponent<MarbleStop>()) _stopUnder = stop;
        return;
    }
}

void Bumper::OnCreate() {
    _doneMarbles.clear();
    FindStopUnder();
}

void Bumper::OnStart() {
    // A stop listed after the bumper in its scene is not in the physics world yet during the
    // bumper's creation step.
    if (!_stopUnder) FindStopUnder();
}

void Bumper::OnTriggerEnter(Collider& other) {
    Marble* m = other.Owner().GetComponentInParent<Marble>();
    if (!m || m->IsBeingDestroyed()) return;
    Ref<Marble> ref(m);
    if (std::find(_doneMarbles.begin(), _doneMarbles.end(), ref) != _doneMarbles.end()) return;
    // Tested before the marble is listed, so one let through here can still be bumped on a later
    // entry.
    if (MarbleStop* stop = _stopUnder.Get(); stop && stop->IsDone()) return;
    _current = ref;
    _doneMarbles.push_back(ref);
    m->Bumped();
    _startMarblePos = m->GetTransform().Position();
}

void Bumper::OnFrame() {
    Marble* m = Alive(_current);
    if (!m) {
        _current.Reset();
        return;
    }
    if (m->Stopped()) {
        _current.Reset();
        return;
    }
    const glm::vec3 p = m->GetTransform().Position();
    const float d = glm::length(glm::vec2(p.x - _startMarblePos.x, p.y - _startMarblePos.y));
    // With _marbleSize 2, a marble 0.5 from its entry point gives 0.25; overshoot is held at 1.
    const float adv = std::clamp(d / _marbleSize, 0.0f, 1.0f);
    m->SetBumpAdvancement(adv);
    if (adv >= 1) _current.Reset();
}

}  // namespace mw
