/*
 * Looks up the object's rigid body once, at creation, and puts it to sleep; an object without one
 * only gets a warning in the log.
 */
#include "puzzle/props/sleep_on_start.h"

#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/rigid_body.h"

namespace mw {

void SleepOnStart::Describe(TypeBuilder<SleepOnStart>&) {}

void SleepOnStart::OnCreate() {
    if (RigidBody* rb = GetComponent<RigidBody>()) {
        rb->Sleep();
    } else {
        Log::Warning("SleepOnStart : \"" + Owner().Name() + "\" has no rigid body");
    }
}

}  // namespace mw
