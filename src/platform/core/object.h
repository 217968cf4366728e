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
    // A new id for the same object: every Ref taken before tests false, as if the object had been
    // destroyed. Pools call it on an object they take back, so nothing that remembered its last use
    // mistakes the next use for it.
    void RenewHandle();

  private:
    Handle _handle;
};

}  // namespace mw
