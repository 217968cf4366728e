// Trigger overlaps and contacts compared step to step, and the events they give, in creation order.
#include "platform/physics/physics_internal.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace mw {

using physics_detail::Sim;
using physics_detail::SimKind;
using physics_detail::SimOf;
using physics_detail::ToGlm;

Collider* PhysicsWorld::Impl::ColliderOf(const Sim& s, int childIndex) const {
    if (s.kind != SimKind::Body) return s.collider;
    const auto& kids = s.body->_state->shaped;
    if (kids.empty()) return nullptr;
    if (s.compound && childIndex >= 0 && static_cast<std::size_t>(childIndex) < kids.size())
        return kids[childIndex];
    return kids.front();
}

namespace physics_detail {

void StampPairFlags(Sim& s) {
    if (!s.object) return;
    s.object->setUserIndex2((s.layer & kStampLayer) | (s.kind == SimKind::Trigger ? kStampTrigger : 0) |
                            (s.dynamic ? kStampDynamic : 0) | (s.frozenAll ? kStampFrozenAll : 0));
    const Collider* sole = nullptr;
    if (s.kind != SimKind::Body)
        sole = s.collider;
    else if (!s.compound && !s.bodyState->shaped.empty())
        sole = s.bodyState->shaped.front();
    const std::uint64_t index = sole ? sole->CreationIndex() : 0;
    s.object->setUserIndex(sole && index <= static_cast<std::uint64_t>(INT_MAX) ? static_cast<int>(index)
                                                                                : -1);
    const RigidBody* body = s.kind == SimKind::Body ? s.body : s.attachedBody;
    const std::uint64_t bodyIndex = body ? body->CreationIndex() : 0;
    s.object->setUserIndex3(!body                                              ? -1
                            : bodyIndex <= static_cast<std::uint64_t>(INT_MAX) ? static_cast<int>(bodyIndex)
                                                                               : -2);
}

}  // namespace physics_detail

namespace {
// The creation index of the collider a contact of `o` names (see StampPairFlags), or of none.
std::optional<std::uint64_t> NamedIndex(const PhysicsWorld::Impl& w, const btCollisionObject* o,
                                        int childIndex) {
    if (o->getUserIndex() >= 0) return static_cast<std::uint64_t>(o->getUserIndex());
    const Collider* c = w.ColliderOf(*SimOf(o), childIndex);
    if (!c) return std::nullopt;
    return c->CreationIndex();
}
}  // namespace

PhysicsWorld::Impl::PairRecord PhysicsWorld::Impl::Record(const Touching& t) const {
    const btPersistentManifold& m = *t.manifold;
    const Sim* s0 = SimOf(m.getBody0());
    const Sim* s1 = SimOf(m.getBody1());
    const btManifoldPoint& p0 = m.getContactPoint(0);
    Collider* c0 = ColliderOf(*s0, p0.m_index0);
    Collider* c1 = ColliderOf(*s1, p0.m_index1);
    const bool swap = c1->CreationIndex() < c0->CreationIndex();
    const Sim* sa = swap ? s1 : s0;
    const Sim* sb = swap ? s0 : s1;
    PairRecord r;
    r.lo = t.lo;
    r.hi = t.hi;
    r.a = swap ? c1 : c0;
    r.b = swap ? c0 : c1;
    r.bodyA = sa->kind == SimKind::Body ? sa->body : sa->attachedBody;
    r.bodyB = sb->kind == SimKind::Body ? sb->body : sb->attachedBody;
    r.trigger = t.trigger;
    return r;
}

void PhysicsWorld::Impl::GatherPairs() {
    current.clear();
    btDispatcher& manifolds = *world->getDispatcher();
    const int count = manifolds.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = manifolds.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const bool trigger = ((m->getBody0()->getUserIndex2() | m->getBody1()->getUserIndex2()) &
                              physics_detail::kStampTrigger) != 0;
        bool touching = false;
        for (int k = 0; k < n && !touching; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            touching = p.getDistance() <= 0 || (!trigger && p.getAppliedImpulse() > 0);
        }
        if (!touching) continue;
        const btManifoldPoint& p0 = m->getContactPoint(0);
        const std::optional<std::uint64_t> i0 = NamedIndex(*this, m->getBody0(), p0.m_index0);
        const std::optional<std::uint64_t> i1 = NamedIndex(*this, m->getBody1(), p0.m_index1);
        // Creation indices are unique, so one index on both sides is one collider.
        if (!i0 || !i1 || *i0 == *i1) continue;
        current.push_back({std::min(*i0, *i1), std::max(*i0, *i1), m, trigger});
    }

    events.clear();
    collisions.clear();
    next.clear();
    // Each touching pair finds last step's by its key; a key met twice in one step (two manifolds
    // naming the same colliders) takes the sorted comparison, which says which one counts.
    if (previousIndexStale) {
        previousIndex.Reset(previous.size());
        for (std::size_t i = 0; i < previous.size(); ++i)
            previousIndex.Insert(previous[i].lo, previous[i].hi, static_cast<int>(i));
        previousIndexStale = false;
    }
    nextIndex.Reset(current.size());
    for (std::size_t j = 0; j < current.size(); ++j) {
        if (!nextIndex.Insert(current[j].lo, current[j].hi, static_cast<int>(j))) {
            GatherSorted();
            return;
        }
    }
    previousSeen.assign(previous.size(), 0);
    for (const Touching& t : current) {
        const int i = previousIndex.Find(t.lo, t.hi);
        if (i >= 0) {
            previousSeen[static_cast<std::size_t>(i)] = 1;
            Continued(t, previous[static_cast<std::size_t>(i)]);
        } else {
            Began(t);
        }
    }
    for (std::size_t i = 0; i < previous.size(); ++i)
        if (!previousSeen[i] && previous[i].trigger) events.push_back({EventKind::Exit, previous[i]});
    // Events go out in the colliders' creation order; no two share a key.
    std::sort(events.begin(), events.end(),
              [](const Event& x, const Event& y) { return PairLess(x.pair, y.pair); });
    previous.swap(next);
    std::swap(previousIndex, nextIndex);
}

void PhysicsWorld::Impl::Began(const Touching& t) {
    PairRecord r = Record(t);
    if (r.trigger) {
        events.push_back({EventKind::Enter, r});
    } else {
        // Contacts are read now: callbacks may remove objects, which frees Bullet's manifolds.
        const btPersistentManifold& m = *t.manifold;
        Collision col;
        const Sim* sa = SimOf(m.getBody0());
        const bool aIsBody0 = ColliderOf(*sa, m.getContactPoint(0).m_index0) == r.a.Get();
        const Sim* simA = aIsBody0 ? SimOf(m.getBody0()) : SimOf(m.getBody1());
        const Sim* simB = aIsBody0 ? SimOf(m.getBody1()) : SimOf(m.getBody0());
        const btVector3 va = simA->kind == SimKind::Body ? simA->preStepVelocity : btVector3(0, 0, 0);
        const btVector3 vb = simB->kind == SimKind::Body ? simB->preStepVelocity : btVector3(0, 0, 0);
        col.relativeVelocity = ToGlm(vb - va);
        const int n = std::min(m.getNumContacts(), Collision::kMaxContacts);
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& p = m.getContactPoint(k);
            ContactPoint& cp = col.contacts[static_cast<std::size_t>(k)];
            cp.point = ToGlm((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5));
            // Bullet's normal points from body1 towards body0.
            cp.normal = ToGlm(aIsBody0 ? p.m_normalWorldOnB : -p.m_normalWorldOnB);
            cp.separation = p.getDistance();
        }
        col.contactCount = n;
        r.collision = static_cast<int>(collisions.size());
        collisions.push_back(col);
        events.push_back({EventKind::CollisionEnter, r});
    }
    r.collision = -1;
    next.push_back(r);
}

void PhysicsWorld::Impl::Continued(const Touching& t, const PairRecord& last) {
    if (t.trigger) {
        const PairRecord r = Record(t);
        events.push_back({EventKind::Stay, r});
        next.push_back(r);
    } else {
        // A contact going on: the last step's record serves (it names the same colliders).
        next.push_back(last);
        next.back().trigger = false;
    }
}

void PhysicsWorld::Impl::GatherSorted() {
    auto less = [](const auto& x, const auto& y) { return PairLess(x, y); };
    std::sort(previous.begin(), previous.end(), less);
    std::sort(current.begin(), current.end(), less);
    current.erase(
        std::unique(current.begin(), current.end(),
                    [](const Touching& x, const Touching& y) { return x.lo == y.lo && x.hi == y.hi; }),
        current.end());
    events.clear();
    collisions.clear();
    next.clear();
    std::size_t i = 0, j = 0;
    while (i < previous.size() || j < current.size()) {
        if (j == current.size() || (i < previous.size() && less(previous[i], current[j]))) {
            if (previous[i].trigger) events.push_back({EventKind::Exit, previous[i]});
            ++i;
        } else if (i == previous.size() || less(current[j], previous[i])) {
            Began(current[j]);
            ++j;
        } else {
            Continued(current[j], previous[i]);
            ++i;
            ++j;
        }
    }
    previous.swap(next);
    previousIndexStale = true;
}

// ------------------------------------------------------------------------------------ pair index

namespace {
std::size_t SlotOf(std::uint64_t lo, std::uint64_t hi, std::size_t mask) {
    std::uint64_t h = lo * 0x9E3779B97F4A7C15ull ^ (hi + 0x632BE59BD9B4E019ull) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<std::size_t>(h) & mask;
}
}  // namespace

void PhysicsWorld::Impl::PairIndex::Reset(std::size_t count) {
    std::size_t used = 16;
    while (used < 2 * count) used *= 2;
    // Room is only ever added: the slots the last steps used stay, and this generation frees them.
    if (slots.size() < used) slots.resize(used);
    mask = used - 1;
    if (++generation == 0) {
        for (Slot& s : slots) s.generation = 0;
        generation = 1;
    }
}

int PhysicsWorld::Impl::PairIndex::Find(std::uint64_t lo, std::uint64_t hi) const {
    for (std::size_t k = SlotOf(lo, hi, mask);; k = (k + 1) & mask) {
        const Slot& s = slots[k];
        if (s.generation != generation) return -1;
        if (s.lo == lo && s.hi == hi) return s.index;
    }
}

bool PhysicsWorld::Impl::PairIndex::Insert(std::uint64_t lo, std::uint64_t hi, int index) {
    for (std::size_t k = SlotOf(lo, hi, mask);; k = (k + 1) & mask) {
        Slot& s = slots[k];
        if (s.generation != generation) {
            s = {lo, hi, generation, index};
            return true;
        }
        if (s.lo == lo && s.hi == hi) return false;
    }
}

void PhysicsWorld::Impl::DispatchEvents() {
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        Collider* a = e.pair.a.Get();
        Collider* b = e.pair.b.Get();
        if (!a || !b) continue;
        if (e.kind != EventKind::Exit &&
            (!a->_state || !a->_state->registered || !b->_state || !b->_state->registered))
            continue;
        const Collision* col =
            e.pair.collision >= 0 ? &collisions[static_cast<std::size_t>(e.pair.collision)] : nullptr;
        Deliver(*a, e.pair.b, e.pair.bodyA, e.pair.bodyB, e.kind, col);
        if (Collider* again = e.pair.b.Get()) {
            if (!e.pair.a) continue;
            if (e.kind != EventKind::Exit && (!again->_state || !again->_state->registered)) continue;
            if (col) {
                Collision flipped = *col;
                flipped.relativeVelocity = -col->relativeVelocity;
                for (int k = 0; k < col->contactCount; ++k)
                    flipped.contacts[static_cast<std::size_t>(k)].normal *= -1.0f;
                Deliver(*again, e.pair.a, e.pair.bodyB, e.pair.bodyA, e.kind, &flipped);
            } else {
                Deliver(*again, e.pair.a, e.pair.bodyB, e.pair.bodyA, e.kind, nullptr);
            }
        }
    }
}

void PhysicsWorld::Impl::Deliver(Collider& self, const Ref<Collider>& other, const Ref<RigidBody>& selfBody,
                                 const Ref<RigidBody>& otherBody, EventKind kind,
                                 const Collision* collision) {
    Ref<Collider> selfRef(&self);
    std::uint8_t hook = kHookCollisionEnter;
    switch (kind) {
        case EventKind::Enter:
            hook = kHookTriggerEnter;
            break;
        case EventKind::Stay:
            hook = kHookTriggerStay;
            break;
        case EventKind::Exit:
            hook = kHookTriggerExit;
            break;
        case EventKind::CollisionEnter:
            break;
    }
    auto notify = [&](SceneObject& o) {
        Ref<SceneObject> alive(&o);
        const std::size_t count = o.Components().size();
        // Only a callback can destroy the object or change its components.
        bool called = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (called && (!alive || i >= o.Components().size())) return false;
            Component* c = o.Components()[i].get();
            if (!(c->EventHooks() & hook)) continue;
            if (!c->IsActiveAndEnabled() || c->IsBeingDestroyed()) continue;
            Collider* otherCollider = other.Get();
            if (!otherCollider) return false;
            called = true;
            switch (kind) {
                case EventKind::Enter:
                    c->OnTriggerEnter(*otherCollider);
                    break;
                case EventKind::Stay:
                    c->OnTriggerStay(*otherCollider);
                    break;
                case EventKind::Exit:
                    c->OnTriggerExit(*otherCollider);
                    break;
                case EventKind::CollisionEnter: {
                    Collision view = *collision;
                    view.collider = otherCollider;
                    view.rigidbody = otherBody.Get();
                    view.thisCollider = selfRef.Get();
                    c->OnCollisionEnter(view);
                    break;
                }
            }
        }
        return true;
    };
    SceneObject& own = self.Owner();
    if (!notify(own)) return;
    RigidBody* body = selfBody.Get();
    if (body && &body->Owner() != &own && selfRef) notify(body->Owner());
}

void PhysicsWorld::Impl::DispatchExitsNow(Collider& gone) {
    std::vector<PairRecord> ended;
    std::erase_if(previous, [&](const PairRecord& p) {
        const bool involved = p.a.Get() == &gone || p.b.Get() == &gone;
        if (involved && p.trigger) ended.push_back(p);
        return involved;
    });
    previousIndexStale = true;
    std::sort(ended.begin(), ended.end(), PairLess<PairRecord, PairRecord>);
    for (const PairRecord& p : ended) {
        const bool goneIsA = p.a.Get() == &gone;
        Collider* survivor = goneIsA ? p.b.Get() : p.a.Get();
        if (!survivor || survivor->IsBeingDestroyed()) continue;
        Deliver(*survivor, goneIsA ? p.a : p.b, goneIsA ? p.bodyB : p.bodyA, goneIsA ? p.bodyA : p.bodyB,
                EventKind::Exit, nullptr);
    }
}

}  // namespace mw
