/*
 * Builds the registry entry for T from its kTypeName, collected fields and base class, and fills
 * in the factories and pointer conversions that callers holding only a TypeInfo can use.
 */
#pragma once
// TypeRegistry::Register<T>() — kept apart from type_info.h so that header stays light.
#include <type_traits>

#include "platform/core/scene_object.h"
#include "platform/core/type_info.h"

namespace mw {

class DataAsset;

template <class T>
const TypeInfo& TypeRegistry::Register() {
    // Registering a name again returns the entry already there, without collecting the fields a
    // second time.
    if (const TypeInfo* existing = Find(T::kTypeName)) return *existing;
    TypeInfo info;
    info.name = T::kTypeName;
    detail::CollectFields<T, T>(info.fields);
    if constexpr (std::is_base_of_v<Component, T>) {
        info.kind = TypeKind::Component;
        info.isTransform = std::is_base_of_v<Transform, T>;
        // Abstract types, and those without a default constructor, still register their fields but
        // leave both factories empty, so test them before calling.
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info.createComponent = []() -> std::unique_ptr<Component> {
                auto c = std::make_unique<T>();
                c->template NoteFrameHooksOf<T>();
                return c;
            };
            info.addComponent = [](SceneObject& o) -> Component* { return &o.AddComponent<T>(); };
        }
        // The void* has to come from a Component*, because a cast from void* adjusts nothing; the
        // second cast then makes any base-to-T adjustment.
        info.fromBase = [](void* p) -> void* { return static_cast<T*>(static_cast<Component*>(p)); };
    } else if constexpr (std::is_base_of_v<DataAsset, T>) {
        info.kind = TypeKind::Asset;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.createAsset = []() -> std::shared_ptr<DataAsset> { return std::make_shared<T>(); };
        info.fromBase = [](void* p) -> void* { return static_cast<T*>(static_cast<DataAsset*>(p)); };
    } else {
        info.kind = TypeKind::Record;
        info.fromBase = [](void* p) { return p; };
    }
    return Insert(std::move(info));
}

// Registers several types at once: RegisterTypes<MarbleStop, MarbleSwitch>();
template <class... Ts>
void RegisterTypes() {
    (TypeRegistry::Global().Register<Ts>(), ...);
}

}  // namespace mw
