#pragma once
// How roles are held and found. A role is an interface that one area declares and a component of
// another area implements; the caller reaches it as a scene singleton and never includes the
// implementing area.
//
// Liveness, the one rule for every role and singleton: a component that is destroyed, or marked by
// Destroy (itself or its object) and waiting for the end of the frame, counts as absent.
#include <type_traits>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"

namespace mw {

// The component behind `ref` while it counts as present by the rule above, else nullptr.
template <class T>
T* Alive(const Ref<T>& ref) {
    T* p = ref.Get();
    if (!p) return nullptr;
    const Component& c = *p;
    return c.IsBeingDestroyed() || c.Owner().IsBeingDestroyed() ? nullptr : p;
}

// The first active component of the loaded scenes that implements role R, or nullptr. While a
// scene has none, callers carry on as if the feature were switched off.
template <class R>
R* FindPartner() {
    Engine* engine = Engine::Current();
    return engine ? engine->FindAny<R>() : nullptr;
}

namespace BaseTemplate {

// RoleRef<I>: a weak reference to a component reached through I (a role, or the component class
// itself). Get() answers nullptr once the component is absent by the rule above.
template <class I>
class RoleRef {
  public:
    RoleRef() = default;
    RoleRef(I* role) : _component(AsComponent(role)), _role(_component.Get() ? role : nullptr) {}

    // The role was cast once, when the reference was made: while the handle resolves, it names the
    // same object, whose dynamic type does not change.
    I* Get() const { return Alive(_component) ? _role : nullptr; }
    I* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // The component while it exists, absent or not (for its own destruction hooks).
    Component* GetComponent() const { return _component.Get(); }
    void Reset() {
        _component.Reset();
        _role = nullptr;
    }

  private:
    static Component* AsComponent(I* role) {
        if constexpr (std::is_base_of_v<Component, I>) {
            return role;
        } else {
            return role ? dynamic_cast<Component*>(role) : nullptr;
        }
    }
    Ref<Component> _component;
    I* _role = nullptr;
};

}  // namespace BaseTemplate
}  // namespace mw
