/*
 * Watches a part's local rotation and freezes it near its rest pose. OnCreate finds the body that
 * OnStart and OnPhysicsStep then use; without one, both do nothing. _locked is set once and never
 * cleared here.
 */
#include "puzzle/props/reset_rigidbody_center.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/rigid_body.h"

namespace mw {

void ResetRigidbodyCenter::Describe(TypeBuilder<ResetRigidbodyCenter>& t) {
    t.Field("FocusedRotation", &ResetRigidbodyCenter::FocusedRotation);
    t.Field("_rigidbody", &ResetRigidbodyCenter::_rigidbody);
}

float ResetRigidbodyCenter::AngleToRest() const {
    const glm::quat rest = Transform::EulerToQuat(FocusedRotation);
    // A quaternion and its negative are the same rotation, hence abs; min guards acos against a
    // dot product rounded above 1, which would give NaN. A dot of about 0.9914 is a half angle of
    // 7.5 degrees, so 15 in full.
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(GetTransform().LocalRotation()), rest)));
    return glm::degrees(2.0f * std::acos(d));
}

void ResetRigidbodyCenter::OnCreate() {
    _rigidbody = GetComponent<RigidBody>();
    if (!_rigidbody) Log::Error("ResetRigidbodyCenter : \"" + Owner().Name() + "\" has no rigid body");
}

void ResetRigidbodyCenter::OnStart() {
    if (RigidBody* rb = _rigidbody.Get()) rb->SetCenterOfMass(glm::vec3(0));
}

void ResetRigidbodyCenter::OnPhysicsStep() {
    RigidBody* rb = _rigidbody.Get();
    // The comparison is strict: exactly kLockAngle degrees away does not lock yet.
    if (_locked || !rb || AngleToRest() >= kLockAngle) return;
    GetTransform().SetLocalRotation(Transform::EulerToQuat(FocusedRotation));
    rb->SetKinematic(true);
    _locked = true;
}

}  // namespace mw
