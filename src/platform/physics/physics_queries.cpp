// Ray queries against the world as the game last left it.
#include "platform/physics/physics_internal.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace mw {

using physics_detail::Sim;
using physics_detail::SimKind;
using physics_detail::SimOf;
using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {

// Rays longer than this are cut: Bullet's ray test works on finite segments.
constexpr float kLongestRay = 1.0e5f;

// Narrows Bullet's closest-hit ray test to the wanted colliders and remembers the Collider behind
// the nearest accepted hit. The trigger test is made per object, before its shape is tested; the
// layer test waits for a hit, because the children of one compound body can sit on different
// layers.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, std::uint32_t mask, bool triggers,
                const PhysicsWorld::Impl& impl)
        : ClosestRayResultCallback(from, to), mask(mask), triggers(triggers), impl(impl) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Sim* s = SimOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return triggers || s->kind != SimKind::Trigger;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const Sim* s = SimOf(r.m_collisionObject);
        int child = -1;
        // For a compound, Bullet reports the child's index in m_triangleIndex. On a static mesh
        // the same field numbers a triangle, so other objects keep -1.
        if (s->kind == SimKind::Body && s->compound && r.m_localShapeInfo)
            child = r.m_localShapeInfo->m_triangleIndex;
        Collider* c = impl.ColliderOf(*s, child);
        // A collider on layer 3 needs mask bit 8. Returning the fraction unchanged leaves the ray
        // at its length, so a rejected collider does not hide one behind it.
        if (!c || !((mask >> (c->Owner().Layer() & 31)) & 1u)) return m_closestHitFraction;
        hit = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    std::uint32_t mask;
    bool triggers;
    const PhysicsWorld::Impl& impl;
    Collider* hit = nullptr;
};
}  // namespace

std::optional<RaycastHit> PhysicsWorld::Impl::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                      float maxDistance, std::uint32_t layerMask,
                                                      bool hitTriggers) {
    const float len = glm::length(direction);
    // The comparisons are negated so that NaN fails them too. An infinite maxDistance passes and
    // is cut below.
    if (!(len > 1e-12f) || !std::isfinite(len) || !(maxDistance >= 0) || !std::isfinite(origin.x) ||
        !std::isfinite(origin.y) || !std::isfinite(origin.z))
        return std::nullopt;
    physics_detail::NodeArena::Scope arena(nodes);
    Sync();
    if (aabbsStale) {
        // Boxes of moving bodies are computed before Bullet integrates; bring them to the poses we show.
        for (Sim* s : sims)
            if (s->kind == SimKind::Body) world->updateSingleAabb(s->object);
        aabbsStale = false;
    }
    const float dist = std::min(maxDistance, kLongestRay);
    const glm::vec3 dir = direction / len;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * dist);
    RayCallback cb(from, to, layerMask, hitTriggers, *this);
    world->rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.hit) return std::nullopt;
    RaycastHit hit;
    hit.collider = cb.hit;
    hit.rigidbody = cb.hit->AttachedRigidBody();
    hit.point = ToGlm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
    // The fraction is of the cut segment, so it is scaled by dist, not maxDistance: with dist 20,
    // a fraction of 0.25 gives 5.
    hit.distance = cb.m_closestHitFraction * dist;
    return hit;
}

}  // namespace mw
