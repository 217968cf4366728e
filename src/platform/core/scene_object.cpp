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
    Component& c = *component;
    c._owner = this;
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
                c._enableNotified = true;
                c.OnEnable();
                engine.QueueStart(c);
            }
        } else if (c._enableNotified) {
            c._enableNotified = false;
            c.OnDisable();
        }
    }
    const std::vector<Transform*> children = _transform->Children();
    for (Transform* child : children) child->Owner().RefreshActiveInHierarchy(now);
}

std::string ObjectPath(const SceneObject& object) {
    std::string path = object.Name();
    for (const Transform* t = object.GetTransform().Parent(); t; t = t->Parent())
        path = t->Owner().Name() + "/" + path;
    return path;
}

}  // namespace mw
