// One physics step: transforms and shapes pushed to Bullet, the step, poses written back.
#include "platform/physics/physics_internal.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace mw {

using physics_detail::BodyState;
using physics_detail::ColliderState;
using physics_detail::Sim;
using physics_detail::SimKind;
using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {

bool SamePose(const btTransform& a, const btTransform& b) {
    if (a.getOrigin() != b.getOrigin()) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    // q and -q are the same rotation.
    const btScalar sign = qa.dot(qb) < 0 ? btScalar(-1) : btScalar(1);
    for (int i = 0; i < 4; ++i)
        if (std::abs(qa[i] - sign * qb[i]) > btScalar(1e-6)) return false;
    return true;
}

}  // namespace

void PhysicsWorld::Impl::Sync() {
    physics_detail::NodeArena::Scope arena(nodes);
    // Whatever was destroyed since the last step leaves now; its overlaps end in this step's events.
    if (engine.DestroyVersion() != seenDestroyVersion) {
        seenDestroyVersion = engine.DestroyVersion();
        for (std::size_t i = bodies.size(); i-- > 0;)
            if (i < bodies.size() && bodies[i]->IsBeingDestroyed()) RemoveBody(*bodies[i]);
        for (std::size_t i = colliders.size(); i-- > 0;)
            if (i < colliders.size() && colliders[i]->IsBeingDestroyed())
                RemoveCollider(*colliders[i], false);
    }

    while (!homeQueue.empty() || !bodyQueue.empty()) {
        if (!homeQueue.empty()) {
            Collider* c = homeQueue.front();
            homeQueue.erase(homeQueue.begin());
            c->_state->homeQueued = false;
            Home(*c);
            continue;
        }
        RigidBody* rb = bodyQueue.front();
        bodyQueue.erase(bodyQueue.begin());
        rb->_state->queued = false;
        RebuildBody(*rb);
    }

    // Objects joining the world read their layer; a change afterwards is rare.
    if (engine.LayerVersion() != seenLayerVersion) {
        seenLayerVersion = engine.LayerVersion();
        for (Sim* s : sims) {
            s->layer = s->transform->Owner().Layer() & 31;
            physics_detail::StampPairFlags(*s);
        }
    }
    // Colliders and bodies watch their transforms: while no collider's moved, only the bodies are
    // looked at (in the same order among themselves as in the full list), and while no body's moved
    // either (but for the write-back's own moves), nothing.
    const std::uint64_t colliderMoves = engine.WatchedPoseVersion(physics_detail::kWatchColliders);
    const std::uint64_t bodyMoves = engine.WatchedPoseVersion(physics_detail::kWatchBodies);
    const bool collidersMoved = colliderMoves != seenWatched[physics_detail::kWatchColliders];
    const bool bodiesMoved = bodyMoves != seenWatched[physics_detail::kWatchBodies];
    seenWatched[physics_detail::kWatchColliders] = colliderMoves;
    seenWatched[physics_detail::kWatchBodies] = bodyMoves;
    if (!collidersMoved && !bodiesMoved) return;
    std::vector<Sim*>& walk = collidersMoved ? sims : bodySims;
    for (std::size_t i = 0; i < walk.size();) {
        Sim* s = walk[i];
        if (s->transform->WorldVersion() != s->syncedVersion) PushPose(*s);
        // A push that rebuilt the object moved it to the end; the next one now sits at i.
        if (i < walk.size() && walk[i] == s) ++i;
    }
}

void PhysicsWorld::Impl::PushPose(Sim& s) {
    Transform& t = *s.transform;
    if (s.kind != SimKind::Body) {
        Collider& c = *s.collider;
        ColliderState& st = *c._state;
        if (st.builtScale != t.LossyScale()) {
            BuildShape(c, s.attachedBody != nullptr);
            EnsureOwnObject(c, s.kind, s.attachedBody);
            return;
        }
        s.object->setWorldTransform(ColliderWorldPose(c));
        world->updateSingleAabb(s.object);
        s.syncedVersion = t.WorldVersion();
        return;
    }
    RigidBody& rb = *s.body;
    BodyState& st = *rb._state;
    for (Collider* c : st.children) {
        ColliderState& cs = *c->_state;
        const Transform& ct = c->GetTransform();
        if (ct.WorldVersion() == cs.childVersion) continue;
        cs.childVersion = ct.WorldVersion();
        bool changed = cs.builtScale != ct.LossyScale();
        if (!changed && &ct != &t && s.compound) {
            const glm::quat invRot = glm::inverse(t.Rotation());
            const btTransform world = ColliderWorldPose(*c);
            btTransform local(ToBt(invRot * ToGlm(world.getRotation())),
                              ToBt(invRot * (ToGlm(world.getOrigin()) - t.Position()) - st.com));
            changed = !SamePose(local, cs.childLocal);
        }
        if (changed) {
            cs.shapeDirty = cs.shapeDirty || cs.builtScale != ct.LossyScale();
            RebuildBody(rb);
            if (!s.frozenAll) st.rigid->activate(true);
            return;
        }
    }
    btRigidBody& body = *st.rigid;
    const glm::quat rot = t.Rotation();
    const btTransform target(ToBt(rot), ToBt(t.Position() + rot * st.com));
    s.syncedVersion = t.WorldVersion();
    if (SamePose(target, body.getWorldTransform())) return;
    body.setWorldTransform(target);
    if (s.frozenAll) {
        // A teleport: no velocity, and it stays asleep so nothing it lands on wakes.
        body.setInterpolationWorldTransform(target);
    } else if (s.bulletKinematic) {
        // Bullet derives a kinematic body's velocity from its move, so it pushes what it meets.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    } else {
        body.setInterpolationWorldTransform(target);
        body.activate(true);
    }
    st.frozenOrigin = target.getOrigin();
    world->updateSingleAabb(&body);
}

void PhysicsWorld::Impl::WriteBack() {
    // The deferred writes leave the bodies' own watch alone and the others count once each; more
    // means a watched body below one of them moved with it, which the next sync must see.
    const std::uint64_t before = engine.WatchedPoseVersion(physics_detail::kWatchBodies);
    const bool seenAll = before == seenWatched[physics_detail::kWatchBodies];
    std::uint64_t written = 0;
    for (Sim* sp : bodySims) {
        Sim& s = *sp;
        if (s.bulletKinematic) continue;
        btRigidBody& body = *static_cast<btRigidBody*>(s.object);
        if (!s.activeAtStart && !body.isActive()) continue;
        BodyState& st = *s.bodyState;
        const btTransform& w = body.getWorldTransform();
        if (s.frozenAxes) {
            btVector3 o = w.getOrigin();
            bool moved = false;
            for (int i = 0; i < 3; ++i) {
                if ((s.frozenAxes & (1 << i)) && o[i] != st.frozenOrigin[i]) {
                    o[i] = st.frozenOrigin[i];
                    moved = true;
                }
            }
            if (moved) {
                btTransform held = w;
                held.setOrigin(o);
                body.setWorldTransform(held);
            }
        }
        Transform& t = *s.transform;
        if (st.com == glm::vec3(0)) {
            // The quaternion is made when (and if) something reads the rotation before the next step.
            st.written.basis = w.getBasis();
            t.SetPositionAndDeferredRotation(ToGlm(w.getOrigin()), st.written);
        } else {
            const glm::quat rot = ToGlm(w.getRotation());
            t.SetPositionAndRotation(ToGlm(w.getOrigin()) - rot * st.com, rot);
            ++written;
        }
        s.syncedVersion = t.WorldVersion();
        if (st.childrenElsewhere)
            for (Collider* c : st.children) c->_state->childVersion = c->GetTransform().WorldVersion();
    }
    const std::uint64_t after = engine.WatchedPoseVersion(physics_detail::kWatchBodies);
    if (seenAll && after - before == written) seenWatched[physics_detail::kWatchBodies] = after;
}

void PhysicsWorld::Impl::Step(float dt) {
    physics_detail::NodeArena::Scope arena(nodes);
    Sync();
    stepStartRead = false;
    world->stepSimulation(dt, 0, dt);
    // A step too short for Bullet moves nothing and skips the pass that reads the bodies.
    if (!stepStartRead) ReadStepStart(dt, false);
    aabbsStale = true;
    WriteBack();
    GatherPairs();
    DispatchEvents();
}

}  // namespace mw
