#pragma once
// MonoSingleton<T>: base of every component that exists once per scene. T::Instance() finds the
// scene's component on first use, without a designer-set reference.
//
// Contract:
// - Instance() answers the registered instance while it lives; a destroyed one (Destroy called, or
//   already freed) counts as absent and the lookup runs again (the roles' liveness rule).
// - The lookup takes the first T among the active objects of the loaded scenes, in creation order.
//   In the editor stand-in (the desktop development build) it warns about several instances and
//   about none; nothing else is logged and nothing is destroyed.
// - nullptr when there is no engine or no instance; the caller decides what that means.
// - The per-type lock serialises the lookup only; it is never held while game code runs.
// Main thread; any frame phase.
#include <mutex>
#include <string>

#include "framework/roles/role_ref.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace mw::BaseTemplate {

template <class T>
class MonoSingleton : public Component {
  public:
    using Super = Component;

    static T* Instance() {
        std::lock_guard<std::mutex> guard(Lock());
        if (T* live = s_Instance.Get()) return live;
        s_Instance.Reset();

        Engine* engine = Engine::Current();
        if (!engine) return nullptr;
        T* first = nullptr;
        int count = 0;
        engine->ForEachOf<T>([&](T& candidate) {
            if (!first) first = &candidate;
            ++count;
        });
        if (count > 1)
            Log::EditorWarning(std::string("MULTIPLE instances of \"") + T::kTypeName + "\" in the scene");
        if (first) {
            s_Instance = RoleRef<T>(first);
            return first;
        }
        Log::EditorWarning(std::string("NO instance found for the type \"") + T::kTypeName + "\"");
        return nullptr;
    }

  protected:
    // Drops the registration when it is this instance. Subclasses that replace this step without
    // calling it leave a registration that the lookup will treat as absent once the object is gone.
    void OnDestroyed() override {
        std::lock_guard<std::mutex> guard(Lock());
        if (s_Instance.GetComponent() == static_cast<Component*>(this)) s_Instance.Reset();
    }

    // The registered instance, without a lookup (nullptr when none is registered or it is gone).
    static T* RegisteredInstance() {
        std::lock_guard<std::mutex> guard(Lock());
        return s_Instance.Get();
    }

  private:
    // Created on first use of the type's statics.
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    inline static RoleRef<T> s_Instance;
};

}  // namespace mw::BaseTemplate
