// Rigid bodies joining and leaving the world, and the Bullet state their settings map to.
#include "platform/physics/physics_internal.h"

#include <algorithm>
#include <new>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace mw {

using physics_detail::BodyState;
using physics_detail::Sim;
using physics_detail::SimKind;
using physics_detail::ToBt;
using physics_detail::ToGlm;

void PhysicsWorld::Impl::AddBody(RigidBody& rb) {
    if (!rb._state) rb._state = std::make_unique<BodyState>();
    BodyState& st = *rb._state;
    if (st.registered) return;
    st.registered = true;
    Sim& s = st.sim;
    s.kind = SimKind::Body;
    s.body = &rb;
    s.bodyState = &st;
    s.spinLimit = rb._maxAngularVelocity;
    s.transform = &rb.GetTransform();
    s.transform->WatchPose(physics_detail::kWatchBodies);
    s.layer = rb.Owner().Layer() & 31;
    btRigidBody::btRigidBodyConstructionInfo info(rb._mass, nullptr, &st.empty, btVector3(0, 0, 0));
    if (st.spare) {
        // A fresh body in the old one's memory: the same state as a new one, without the allocation.
        btRigidBody* body = st.spare.release();
        body->~btRigidBody();
        st.rigid.reset(new (body) btRigidBody(info));
    } else {
        st.rigid = std::make_unique<btRigidBody>(info);
    }
    st.rigid->setUserPointer(&s);
    st.rigid->setSleepingThresholds(owner.SleepLinearThreshold(), owner.SleepAngularThreshold());
    s.object = st.rigid.get();
    const Transform& t = rb.GetTransform();
    btTransform pose(ToBt(t.Rotation()), ToBt(t.Position()));
    st.rigid->setWorldTransform(pose);
    st.rigid->setInterpolationWorldTransform(pose);
    st.frozenOrigin = pose.getOrigin();
    st.com = glm::vec3(0);
    st.shapeDirty = true;
    bodies.push_back(&rb);
    ApplyBodyMode(rb);
    if (s.dynamic && !s.bulletKinematic) {
        st.rigid->setLinearVelocity(ToBt(rb._velocity));
        st.rigid->setAngularVelocity(ToBt(rb._angularVelocity));
    }
    AddToWorld(s);
    s.syncedVersion = t.WorldVersion();
    QueueBody(rb);
    // Colliders already on the object or below now belong to this body (or to a nearer one below).
    rb.Owner().ForEachComponentInChildren<Collider>([&](Collider& c) {
        if (c._state && c._state->registered) QueueHome(c);
    });
}

void PhysicsWorld::Impl::PrepareBody(RigidBody& rb) {
    if (!rb._state) rb._state = std::make_unique<BodyState>();
    BodyState& st = *rb._state;
    if (st.registered) return;
    if (!st.spare) {
        // AddBody builds its body afresh in this memory, so what is set here does not matter.
        btRigidBody::btRigidBodyConstructionInfo info(rb._mass, nullptr, &st.empty, btVector3(0, 0, 0));
        st.spare = std::make_unique<btRigidBody>(info);
    }
    std::size_t colliders = 0;
    rb.Owner().ForEachComponentInChildren<Collider>([&](Collider&) { ++colliders; }, true);
    st.children.reserve(colliders);
    st.shaped.reserve(colliders);
}

void PhysicsWorld::Impl::RemoveBody(RigidBody& rb) {
    if (!rb._state || !rb._state->registered) return;
    BodyState& st = *rb._state;
    Sim& s = st.sim;
    // What the transform's rotation was deferred to is written back no more.
    if (s.transform && s.transform->RotationDeferredTo(st.written)) s.transform->ResolveRotation();
    if (st.rigid) {
        rb._velocity = ToGlm(st.rigid->getLinearVelocity());
        rb._angularVelocity = ToGlm(st.rigid->getAngularVelocity());
    }
    RemoveFromWorld(s);
    for (Collider* c : st.children) {
        c->_state->owner = nullptr;
        QueueHome(*c);
    }
    st.children.clear();
    st.shaped.clear();
    for (Collider* c : colliders) {
        if (c->_state->sim.attachedBody == &rb) {
            c->_state->sim.attachedBody = nullptr;
            physics_detail::StampPairFlags(c->_state->sim);
            QueueHome(*c);
        }
    }
    if (st.compound) st.compound.reset();
    st.spare = std::move(st.rigid);
    s.object = nullptr;
    st.registered = false;
    st.queued = false;
    std::erase(bodies, &rb);
    std::erase(bodyQueue, &rb);
}

void PhysicsWorld::Impl::ForgetBody(RigidBody& rb) {
    RemoveBody(rb);
    rb._state.reset();
    rb._world = nullptr;
}

void PhysicsWorld::Impl::QueueBody(RigidBody& rb) {
    BodyState& st = *rb._state;
    st.shapeDirty = true;
    if (st.queued || !st.registered) return;
    st.queued = true;
    bodyQueue.push_back(&rb);
}

void PhysicsWorld::Impl::ApplyBodyMode(RigidBody& rb) {
    BodyState& st = *rb._state;
    if (!st.rigid) return;
    btRigidBody& body = *st.rigid;
    Sim& s = st.sim;
    const RigidbodyConstraints c = rb._constraints;
    const bool frozenAll = (c & RigidbodyConstraints::FreezeAll) == RigidbodyConstraints::FreezeAll;
    const bool bulletKinematic = rb._isKinematic || frozenAll;
    const bool modeChanged = s.inWorld && (bulletKinematic != s.bulletKinematic || frozenAll != s.frozenAll);
    if (modeChanged) RemoveFromWorld(s);

    const bool wasBulletKinematic = s.bulletKinematic;
    s.dynamic = !rb._isKinematic;
    s.bulletKinematic = bulletKinematic;
    s.frozenAll = frozenAll;

    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (bulletKinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        // Mass 0 marks the object static; keep it kinematic only, so Bullet still lists it as a body.
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setLinearFactor(btVector3(1, 1, 1));
        s.frozenAxes = 0;
        body.setAngularFactor(btVector3(1, 1, 1));
        // The solver turns a body by its world inverse inertia, which Bullet keeps until asked again:
        // left from a dynamic past, it lets contacts spin this body and pass through it.
        body.updateInertiaTensor();
    } else {
        body.setCollisionFlags(flags);
        if (modeChanged && wasBulletKinematic) {
            // Leaving kinematic: the velocity Bullet derived from scripted moves is not the body's own.
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        const btVector3 inertia = st.unitInertia * rb._mass;
        body.setMassProps(rb._mass, inertia);
        auto axis = [&](RigidbodyConstraints bit) { return HasAny(c, bit) ? btScalar(0) : btScalar(1); };
        const btVector3 linear(axis(RigidbodyConstraints::FreezePositionX),
                               axis(RigidbodyConstraints::FreezePositionY),
                               axis(RigidbodyConstraints::FreezePositionZ));
        const btVector3 angular(axis(RigidbodyConstraints::FreezeRotationX),
                                axis(RigidbodyConstraints::FreezeRotationY),
                                axis(RigidbodyConstraints::FreezeRotationZ));
        body.setLinearFactor(linear);
        s.frozenAxes = static_cast<std::uint8_t>((linear.x() == 0 ? 1 : 0) | (linear.y() == 0 ? 2 : 0) |
                                                 (linear.z() == 0 ? 4 : 0));
        body.setAngularFactor(angular);
        // Bullet's factors only scale forces and impulses; a velocity along a frozen axis would still move
        // it.
        body.setLinearVelocity(body.getLinearVelocity() * linear);
        body.setAngularVelocity(body.getAngularVelocity() * angular);
        body.updateInertiaTensor();
    }
    st.frozenOrigin = body.getWorldTransform().getOrigin();
    // Drag is a decay rate per second: v(t) = v0 · e^(-drag·t), whatever the step length.
    body.setDamping(1 - std::exp(-rb._drag), 1 - std::exp(-rb._angularDrag));
    int rbFlags = body.getFlags();
    if (rb._useGravity) {
        body.setFlags(rbFlags & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(owner.Gravity()));
    } else {
        body.setFlags(rbFlags | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    if (modeChanged) {
        AddToWorld(s);
        if (!bulletKinematic) body.activate(true);
    }
    if (frozenAll)
        body.forceActivationState(ISLAND_SLEEPING);
    else if (bulletKinematic && modeChanged)
        body.forceActivationState(ACTIVE_TAG);
    physics_detail::StampPairFlags(s);
}

void PhysicsWorld::Impl::ApplySleepThresholds(float linear, float angular) {
    for (RigidBody* rb : bodies)
        if (rb->_state && rb->_state->rigid) rb->_state->rigid->setSleepingThresholds(linear, angular);
}

void PhysicsWorld::Impl::ApplyGravity(const glm::vec3& g) {
    world->setGravity(ToBt(g));
    // Bullet only updates bodies that are awake; sleeping ones must fall the new way when they wake.
    for (RigidBody* rb : bodies) {
        btRigidBody* body = rb->_state->rigid.get();
        if (body && rb->_useGravity && !rb->_state->sim.bulletKinematic) body->setGravity(ToBt(g));
    }
}

}  // namespace mw
