/*
 * Keeps a body's settings in the component and passes them on to its Bullet body through the
 * PhysicsWorld's Impl. The mass, drag, gravity, kinematic and constraint setters store the value
 * first and call ApplyBodyMode only when Live finds a registered body, so values set earlier wait
 * in the fields for OnEnable. Velocity has two homes: Bullet's body while registered, the
 * _velocity and _angularVelocity fields otherwise. Forces and torques have no such second home and
 * need a registered body.
 */
#include "platform/physics/rigid_body.h"

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics_internal.h"

namespace mw {

using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {
// One NaN or infinite component refuses the whole vector, because Bullet would integrate it into
// the body's pose.
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Zeroes the components whose freeze bit is set in c. With c = FreezePositionX | FreezePositionZ
// (2 | 8 = 10), (1, 2, 3) becomes (0, 2, 0).
glm::vec3 Mask(const glm::vec3& v, RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y,
               RigidbodyConstraints z) {
    return glm::vec3(HasAny(c, x) ? 0.0f : v.x, HasAny(c, y) ? 0.0f : v.y, HasAny(c, z) ? 0.0f : v.z);
}
glm::vec3 MaskLinear(const glm::vec3& v, RigidbodyConstraints c) {
    return Mask(v, c, RigidbodyConstraints::FreezePositionX, RigidbodyConstraints::FreezePositionY,
                RigidbodyConstraints::FreezePositionZ);
}
glm::vec3 MaskAngular(const glm::vec3& v, RigidbodyConstraints c) {
    return Mask(v, c, RigidbodyConstraints::FreezeRotationX, RigidbodyConstraints::FreezeRotationY,
                RigidbodyConstraints::FreezeRotationZ);
}
}  // namespace

// The properties go through the public setters, not the fields, so a value set by reflection gets
// the same checks and reaches a registered body too.
void RigidBody::Describe(TypeBuilder<RigidBody>& t) {
    t.Property<float>(
         "Mass", [](const RigidBody& b) { return b.Mass(); }, [](RigidBody& b, float v) { b.SetMass(v); })
        .Min(0);
    t.Property<float>(
         "Drag", [](const RigidBody& b) { return b.Drag(); }, [](RigidBody& b, float v) { b.SetDrag(v); })
        .Min(0);
    t.Property<float>(
         "AngularDrag", [](const RigidBody& b) { return b.AngularDrag(); },
         [](RigidBody& b, float v) { b.SetAngularDrag(v); })
        .Min(0);
    t.Property<float>(
         "MaxAngularVelocity", [](const RigidBody& b) { return b.MaxAngularVelocity(); },
         [](RigidBody& b, float v) { b.SetMaxAngularVelocity(v); })
        .Min(0);
    t.Property<bool>(
        "UseGravity", [](const RigidBody& b) { return b.UseGravity(); },
        [](RigidBody& b, bool v) { b.SetUseGravity(v); });
    t.Property<bool>(
        "IsKinematic", [](const RigidBody& b) { return b.IsKinematic(); },
        [](RigidBody& b, bool v) { b.SetKinematic(v); });
    t.Property<RigidbodyConstraints>(
        "Constraints", [](const RigidBody& b) { return b.Constraints(); },
        [](RigidBody& b, RigidbodyConstraints v) { b.SetConstraints(v); });
}

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
    // Runs while _state and the other fields still exist, as members are destroyed after this
    // body. _world is null for a body that was never enabled.
    if (_world) _world->GetImpl().ForgetBody(*this);
}

void RigidBody::OnEnable() {
    // Set before AddBody, since the setters use _world without a null test once Live returns a
    // body.
    _world = &GetEngine().GetModule<PhysicsWorld>();
    _world->GetImpl().AddBody(*this);
}

void RigidBody::OnDisable() {
    if (_world) _world->GetImpl().RemoveBody(*this);
}

namespace {
// The Bullet body when the component is in the world.
btRigidBody* Live(const std::unique_ptr<physics_detail::BodyState>& st) {
    // The state can exist while the body is out of the world, so the registered flag decides and
    // not the pointer alone.
    return st && st->registered ? st->rigid.get() : nullptr;
}
}  // namespace

void RigidBody::SetMass(float mass) {
    // Written as !(mass > 0) because every comparison with NaN is false: mass <= 0 would let NaN
    // through. Zero is refused here, while the drag setters accept it.
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::Error("RigidBody : mass must be above 0 (got " + std::to_string(mass) + "); keeping " +
                   std::to_string(_mass));
        return;
    }
    _mass = mass;
    if (Live(_state)) _world->GetImpl().ApplyBodyMode(*this);
}

void RigidBody::SetDrag(float drag) {
    if (!(drag >= 0) || !std::isfinite(drag)) {
        Log::Error("RigidBody : drag must be 0 or more (got " + std::to_string(drag) + ")");
        return;
    }
    _drag = drag;
    if (Live(_state)) _world->GetImpl().ApplyBodyMode(*this);
}

void RigidBody::SetAngularDrag(float drag) {
    if (!(drag >= 0) || !std::isfinite(drag)) {
        Log::Error("RigidBody : angular drag must be 0 or more (got " + std::to_string(drag) + ")");
        return;
    }
    _angularDrag = drag;
    if (Live(_state)) _world->GetImpl().ApplyBodyMode(*this);
}

void RigidBody::SetMaxAngularVelocity(float limit) {
    if (!(limit >= 0) || !std::isfinite(limit)) {
        Log::Error("RigidBody : the angular velocity limit must be 0 or more (got " + std::to_string(limit) +
                   ")");
        return;
    }
    _maxAngularVelocity = limit;
    // Tests _world and not Live, so a body that was enabled once passes its new limit on even
    // while it is disabled.
    if (_world) _world->GetImpl().SetSpinLimit(*this, limit);
}

void RigidBody::SetKinematic(bool kinematic) {
    if (kinematic == _isKinematic) return;
    _isKinematic = kinematic;
    // Clears the stored velocities, so a body made kinematic and then dynamic again while out of
    // the world starts from rest.
    if (kinematic) _velocity = _angularVelocity = glm::vec3(0);
    if (Live(_state)) _world->GetImpl().ApplyBodyMode(*this);
}

void RigidBody::SetUseGravity(bool use) {
    if (use == _useGravity) return;
    _useGravity = use;
    if (Live(_state)) _world->GetImpl().ApplyBodyMode(*this);
}

void RigidBody::SetConstraints(RigidbodyConstraints constraints) {
    const auto bits = static_cast<std::uint32_t>(constraints);
    // Unknown bits are dropped and the known ones still apply: 131 (128 + 2 + 1) is logged, then
    // masked with 126 to 2, FreezePositionX.
    if (bits & ~static_cast<std::uint32_t>(RigidbodyConstraints::FreezeAll)) {
        Log::Error("RigidBody : unknown constraint bits " + std::to_string(bits) + "; they are ignored");
        constraints = constraints & RigidbodyConstraints::FreezeAll;
    }
    if (constraints == _constraints) return;
    _constraints = constraints;
    // Masks the stored velocities as well, so motion along a newly frozen axis does not return
    // when the body is enabled.
    _velocity = MaskLinear(_velocity, constraints);
    _angularVelocity = MaskAngular(_angularVelocity, constraints);
    if (Live(_state)) _world->GetImpl().ApplyBodyMode(*this);
}

glm::vec3 RigidBody::Velocity() const {
    if (btRigidBody* b = Live(_state)) return ToGlm(b->getLinearVelocity());
    return _velocity;
}

void RigidBody::SetVelocity(const glm::vec3& v) {
    if (!Finite(v)) {
        Log::Error("RigidBody : velocity must be finite; ignored");
        return;
    }
    if (_isKinematic) return;
    // Masked before the destination is chosen, so the stored and the live velocity obey the same
    // constraints.
    const glm::vec3 masked = MaskLinear(v, _constraints);
    btRigidBody* b = Live(_state);
    if (!b) {
        _velocity = masked;
        return;
    }
    // _isKinematic is already ruled out, so this catches a body that is kinematic for Bullet
    // alone.
    if (_state->sim.bulletKinematic) return;
    b->setLinearVelocity(ToBt(masked));
    // Setting a velocity does not wake a Bullet body by itself. A zero result leaves a sleeping
    // body asleep.
    if (masked != glm::vec3(0)) b->activate(true);
}

glm::vec3 RigidBody::AngularVelocity() const {
    if (btRigidBody* b = Live(_state)) return ToGlm(b->getAngularVelocity());
    return _angularVelocity;
}

void RigidBody::SetAngularVelocity(const glm::vec3& w) {
    if (!Finite(w)) {
        Log::Error("RigidBody : angular velocity must be finite; ignored");
        return;
    }
    if (_isKinematic) return;
    const glm::vec3 masked = MaskAngular(w, _constraints);
    btRigidBody* b = Live(_state);
    if (!b) {
        _angularVelocity = masked;
        return;
    }
    if (_state->sim.bulletKinematic) return;
    b->setAngularVelocity(ToBt(masked));
    if (masked != glm::vec3(0)) b->activate(true);
}

void RigidBody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!Finite(force)) {
        Log::Error("RigidBody : force must be finite; ignored");
        return;
    }
    btRigidBody* b = Live(_state);
    // A zero force returns before activate, so calling this each frame with no input does not keep
    // the body awake.
    if (!b || _state->sim.bulletKinematic || force == glm::vec3(0)) return;
    const btVector3 f = ToBt(force);
    // For mass 2, a force of 10 along x and a step of 0.02 s, the speed gained before damping is
    // 0.1 with Force, 0.2 with Acceleration, 5 with Impulse and 10 with VelocityChange.
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides the force by the mass, so multiplying by it here cancels the mass
            // out.
            b->applyCentralForce(f * _mass);
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // setLinearVelocity does not apply the linear factor as applyCentralImpulse does, so
            // it is multiplied in here to keep frozen axes still.
            b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor());
            break;
    }
    b->activate(true);
}

void RigidBody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (!Finite(torque)) {
        Log::Error("RigidBody : torque must be finite; ignored");
        return;
    }
    btRigidBody* b = Live(_state);
    if (!b || _state->sim.bulletKinematic || torque == glm::vec3(0)) return;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            b->applyTorque(t);
            break;
        case ForceMode::Acceleration: {
            // Scale by the world inertia: R · I · Rᵀ · t.
            const btMatrix3x3& R = b->getWorldTransform().getBasis();
            // The transpose of a rotation is its inverse, so this turns the torque into body axes,
            // where the inertia is one number per axis. With a unit inertia of 0.4 and mass 3, an
            // acceleration of 2 rad/s² needs a torque of 0.4 * 3 * 2 = 2.4.
            const btVector3 local = R.transpose() * t;
            const btVector3 inertia = _state->unitInertia * _mass;
            b->applyTorque(R * (local * inertia));
            break;
        }
        case ForceMode::Impulse:
            b->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
            break;
    }
    b->activate(true);
}

glm::vec3 RigidBody::CenterOfMass() const {
    // The computed centre is read only while registered. Out of the world the stored value is
    // returned, which ResetCenterOfMass sets to the origin.
    if (_autoCenterOfMass && _state && _state->registered) return _state->com;
    return _centerOfMass;
}

void RigidBody::SetCenterOfMass(const glm::vec3& local) {
    if (!Finite(local)) {
        Log::Error("RigidBody : centre of mass must be finite; ignored");
        return;
    }
    _autoCenterOfMass = false;
    _centerOfMass = local;
    if (Live(_state)) _world->GetImpl().QueueBody(*this);
}

void RigidBody::ResetCenterOfMass() {
    _autoCenterOfMass = true;
    _centerOfMass = glm::vec3(0);
    if (Live(_state)) _world->GetImpl().QueueBody(*this);
}

glm::vec3 RigidBody::WorldCenterOfMass() const {
    if (btRigidBody* b = Live(_state)) return ToGlm(b->getCenterOfMassPosition());
    const Transform& t = GetTransform();
    // With position (1, 0, 0), a quarter turn about z and a local centre of (0, 2, 0), the offset
    // turns to (-2, 0, 0) and the result is (-1, 0, 0).
    return t.Position() + t.Rotation() * CenterOfMass();
}

bool RigidBody::IsSleeping() const {
    btRigidBody* b = Live(_state);
    // A body that only wants to deactivate still counts as awake, and so does one out of the
    // world.
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::Sleep() {
    btRigidBody* b = Live(_state);
    if (!b || _state->sim.bulletKinematic) return;
    // Velocities are cleared first so that a body woken later starts from rest.
    // forceActivationState then sets the state even where setActivationState would refuse, as on a
    // body with deactivation disabled.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->forceActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
    btRigidBody* b = Live(_state);
    if (!b || _state->sim.frozenAll) return;
    b->activate(true);
}

}  // namespace mw
