/*
 * Hands the rigid body and the four collider types to the type registry in a single call.
 */
#include "platform/core/field_codec.h"
#include "platform/core/type_registry_impl.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace mw {

void RegisterPhysicsTypes() {
    RegisterTypes<RigidBody, SphereCollider, BoxCollider, CapsuleCollider, MeshCollider>();
}

}  // namespace mw
