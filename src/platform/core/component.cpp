/*
 * Turns changes of a component's enabled flag into OnEnable and OnDisable calls, and answers what
 * depends on its owner.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace mw {

Component::~Component() = default;

Engine& Component::GetEngine() const {
    return _owner->GetEngine();
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && _owner && _owner->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (_owner && _owner->GetTransform().LayoutWatched()) GetEngine().NoteLayoutChange();
    // For a component not yet created, or whose object is inactive, only the flag is kept;
    // Engine::RunCreation reads it when creation runs.
    if (!_owner || !_owner->ActiveInHierarchy() || !_created || _destroying) return;
    if (enabled) {
        _enableNotified = true;
        OnEnable();
        GetEngine().QueueStart(*this);
    } else if (_enableNotified) {
        _enableNotified = false;
        OnDisable();
    }
}

}  // namespace mw
