/*
 * Supplies the world positions to keep on screen, from an authored list or from one gathered out
 * of the scene on the first request and kept for later ones.
 */
#include "puzzle/cameras/camera_bounds.h"

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/transform.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/spawners/marble_spawner.h"
#include "puzzle/stops/marble_stop.h"

namespace mw {

void CameraBounds::Describe(TypeBuilder<CameraBounds>& t) {
    t.Field("_manualSetUp", &CameraBounds::_manualSetUp);
    t.Field("_boundsObject", &CameraBounds::_boundsObject);
    t.Field("_manualBoundsObject", &CameraBounds::_manualBoundsObject);
}

const std::vector<glm::vec3>& CameraBounds::BoundsObject() {
    if (_manualSetUp) return _manualBoundsObject;
    // _collected stops a scene that yields no points from being searched again on every call. It
    // also means that stops or spawners added after the first request are not included.
    if (_boundsObject.empty() && !_collected) {
        _boundsObject = CollectPlayPoints(GetEngine());
        _collected = true;
    }
    return _boundsObject;
}

std::vector<glm::vec3> CameraBounds::CollectPlayPoints(Engine& engine) {
    std::vector<glm::vec3> points;
    for (const MarbleStop* s : engine.FindAll<MarbleStop>()) points.push_back(s->GetTransform().Position());
    for (const MarbleSpawner* s : engine.FindAll<MarbleSpawner>()) {
        points.push_back(s->GetTransform().Position());
        // Anchors whose reference resolves to nothing are skipped.
        for (const Ref<Transform>& a : s->WaitingAnchors())
            if (const Transform* t = a.Get()) points.push_back(t->Position());
    }
    return points;
}

}  // namespace mw
