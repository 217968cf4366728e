#pragma once
// Ref<T>: a weak handle to a scene object or a component. It tests false once the object has been
// destroyed (after the end-of-frame flush, or at once for DestroyImmediate). Never keep a raw pointer
// across frames; keep a Ref and resolve it where it is used.
#include <cstddef>
#include <type_traits>

#include "platform/core/object.h"

namespace mw {

// T may be an Object type or an interface that Object types implement (held through dynamic_cast).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _handle(object ? AsObject(object)->GetHandle() : Handle{}) {}
    Ref(T& object) : Ref(&object) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    // The object, or nullptr when it is gone.
    T* Get() const {
        Object* o = HandleTable::Resolve(_handle);
        if constexpr (std::is_base_of_v<Object, T>) {
            return o ? static_cast<T*>(o) : nullptr;
        } else {
            return o ? dynamic_cast<T*>(o) : nullptr;
        }
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    Handle GetHandle() const { return _handle; }
    void Reset() { _handle = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a._handle == b._handle; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    static const Object* AsObject(T* p) {
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<const Object*>(p);
        } else {
            return dynamic_cast<const Object*>(p);
        }
    }
    Handle _handle;
};

}  // namespace mw
