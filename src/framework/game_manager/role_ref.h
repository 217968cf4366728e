#pragma once
// RoleRef<I>: a weak reference to a component reached through one of its interfaces (a screen
// role, the leveling manager, the screen manager). Like Ref<T>, it answers nullptr once the
// component is destroyed; I must be a polymorphic interface implemented by a Component.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw::BaseTemplate {

template <class I>
class RoleRef {
  public:
    RoleRef() = default;
    RoleRef(I* role) : _component(role ? dynamic_cast<Component*>(role) : nullptr) {}

    I* Get() const {
        Component* c = _component.Get();
        return c && !c->IsBeingDestroyed() ? dynamic_cast<I*>(c) : nullptr;
    }
    I* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    Component* GetComponent() const { return _component.Get(); }

  private:
    Ref<Component> _component;
};

}  // namespace mw::BaseTemplate
