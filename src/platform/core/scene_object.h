#pragma once
// SceneObject: a named object in a scene, with a tag, a layer, an active flag, a Transform (always
// its first component) and the components it owns, in the order they were added.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace mw {

class Scene;

class SceneObject : public Object {
  public:
    ~SceneObject() override;

    const std::string& Name() const { return _name; }
    // Assigned in place: a pooled copy renamed in play keeps its name's buffer.
    void SetName(std::string_view name) { _name.assign(name); }
    // Room for names up to `length` characters, for a copy that will be renamed in play.
    void ReserveName(std::size_t length) { _name.reserve(length); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int Layer() const { return _layer; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    // Activating runs the creation step of components that never had it, then OnEnable; deactivating
    // runs OnDisable. Children follow their parent.
    void SetActive(bool active);

    Transform& GetTransform() const { return *_transform; }
    Scene& GetScene() const { return *_scene; }
    Engine& GetEngine() const;
    bool IsBeingDestroyed() const { return _destroying; }

    // Adds a component. On an active object outside a loading batch its OnCreate and OnEnable run
    // before this returns; OnStart runs before its first frame.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        c->template NoteFrameHooksOf<T>();
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    // Attaches an already built component (the type registry's factories use it).
    Component& Attach(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth-first from this object (itself first); inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // The same walk without a list: fn(T&) for each. fn must not add or remove objects or components
    // below this one.
    template <class T, class F>
    void ForEachComponentInChildren(F&& fn, bool includeInactive = false) const;
    // This object, then its parents.
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
    // The physics event hooks (kHookTriggerEnter...) of every component ever attached, so physics
    // passes by an object none of whose components listens without walking them. Never narrowed.
    std::uint8_t EventHooks() const { return _eventHooks; }

  private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    friend class Component;
    SceneObject(Scene& scene, std::string name);
    void RefreshActiveInHierarchy(bool parentActive);
    void DestroyComponent(Component& c);

    Scene* _scene = nullptr;
    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroying = false;
    std::uint8_t _eventHooks = 0;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
};

// "Root/Child/Object": the names from the object's root down, as the automation driver and the
// scene files spell paths.
std::string ObjectPath(const SceneObject& object);

template <class T>
T* Component::GetComponent() const {
    return _owner->GetComponent<T>();
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : _transform->Children())
        if (T* t = child->Owner().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T, class F>
void SceneObject::ForEachComponentInChildren(F&& fn, bool includeInactive) const {
    auto walk = [&](auto& self, const SceneObject& o) -> void {
        if (!includeInactive && !o._activeInHierarchy) return;
        for (auto& c : o._components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroying) fn(*t);
        for (Transform* child : o._transform->Children()) self(self, child->Owner());
    };
    walk(walk, *this);
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    ForEachComponentInChildren<T>([&](T& t) { out.push_back(&t); }, includeInactive);
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (Transform* t = _transform; t; t = t->Parent())
        if (T* c = t->Owner().GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace mw
