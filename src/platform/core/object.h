#pragma once
#include "platform/core/handle.h"

namespace mw {

// Base of everything a Ref<T> can point at (scene objects and components). Holds the object's
// generational id from construction until destruction.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle GetHandle() const { return _handle; }

private:
    Handle _handle;
};

}  // namespace mw
