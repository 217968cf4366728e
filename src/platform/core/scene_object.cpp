/*
 * Adds components to a scene object and passes activation down the hierarchy. Attach takes
 * ownership, registers the component with the engine and asks for its creation step when the
 * object is active. An object is active in the hierarchy when its own flag and its parent's state
 * are both true, and RefreshActiveInHierarchy recomputes that from the parent's result.
 */
#include "platform/core/scene_object.h"

#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace mw {

SceneObject::SceneObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)) {}
SceneObject::~SceneObject() = default;

Engine& SceneObject::GetEngine() const {
    return _scene->GetEngine();
}

void SceneObject::SetLayer(int layer) {
    if (layer == _layer) return;
    _layer = layer;
    GetEngine().NoteLayerChange();
}

Component& SceneObject::Attach(std::unique_ptr<Component> component) {
    // The reference outlives the move below: the component stays where it is on the heap and only
    // its owning pointer changes hands.
    Component& c = *component;
    c._owner = this;
    _eventHooks = static_cast<std::uint8_t>(_eventHooks | c.EventHooks());
    _components.push_back(std::move(component));
    Engine& engine = GetEngine();
    engine.RegisterComponent(c);
    engine.NoteHierarchyChange();
    if (_transform && _transform->LayoutWatched()) engine.NoteLayoutChange();
    // Inside a loading batch RunCreation only queues: fields are filled before OnCreate runs.
    if (_activeInHierarchy) engine.RunCreation(c);
    return c;
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    Transform* parent = _transform->Parent();
    // A root counts as having an active parent. Under an inactive parent, SetActive(true) stores
    // the flag but the combined state stays false, so no hook runs.
    RefreshActiveInHierarchy(parent ? parent->Owner().ActiveInHierarchy() : true);
}

void SceneObject::RefreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && _activeSelf;
    if (now == _activeInHierarchy) return;
    _activeInHierarchy = now;
    Engine& engine = GetEngine();
    engine.NotifyActiveChanged(*this, now);
    // Index loop: a hook may add components to this object.
    for (std::size_t i = 0; i < _components.size(); ++i) {
        Component& c = *_components[i];
        if (c._destroying) continue;
        if (now) {
            if (!c._created) {
                engine.RunCreation(c);
            } else if (c._enabled && !c._enableNotified) {
                // Set before the hook, so an OnEnable that deactivates this object finds the flag
                // and gets its OnDisable.
                c._enableNotified = true;
                c.OnEnable();
                engine.QueueStart(c);
            }
        } else if (c._enableNotified) {
            c._enableNotified = false;
            c.OnDisable();
        }
    }
    // The children as they were: a hook may re-parent them. Index, never hold: a nested walk may
    // move the stack.
    std::vector<Transform*>& stack = engine.WalkStack();
    // Nested calls push above this range and shrink back to their own base, so the entries from
    // base to end survive them.
    const std::size_t base = stack.size();
    stack.insert(stack.end(), _transform->Children().begin(), _transform->Children().end());
    const std::size_t end = stack.size();
    for (std::size_t i = base; i < end; ++i) stack[i]->Owner().RefreshActiveInHierarchy(now);
    stack.resize(base);
}

std::string ObjectPath(const SceneObject& object) {
    std::string path = object.Name();
    for (const Transform* t = object.GetTransform().Parent(); t; t = t->Parent())
        path = t->Owner().Name() + "/" + path;
    return path;
}

}  // namespace mw
