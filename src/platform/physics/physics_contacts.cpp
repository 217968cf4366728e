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
    r.bodyIndexA = sa->object->getUserIndex3();
    r.bodyIndexB = sb->object->getUserIndex3();
    r.trigger = t.trigger;
    return r;
}

void PhysicsWorld::Impl::GatherPairs() {
    current.clear();
    events.clear();
    collisions.clear();
    next.clear();
    nextTriggers = 0;
    btDispatcher& bullet = *world->getDispatcher();
    btPersistentManifold* const* manifolds = bullet.getInternalManifoldPointer();
    const int count = bullet.getNumManifolds();
    // Each touching pair finds last step's by its key in a table kept from step to step: a key whose
    // slot holds the last step's stamp goes on, one without begins. A key met twice in one step (two
    // manifolds naming the same colliders) takes the sorted comparison, which says which one counts.
    if (++stepStamp < 2) {
        // Wrapped: no stamp of the last round may pass for this one's.
        stepStamp = 2;
        std::fill(previousSeen.begin(), previousSeen.end(), 0);
        previousIndexStale = true;
    }
    if (previousIndexStale || pairs.Full(static_cast<std::size_t>(count))) {
        pairs.Reset(previous.size() + static_cast<std::size_t>(count));
        previousTriggers = 0;
        for (std::size_t i = 0; i < previous.size(); ++i) {
            PairTable::Slot& slot = pairs.Claim(previous[i].lo, previous[i].hi);
            slot.stamp = stepStamp - 1;
            slot.index = static_cast<int>(i);
            previousTriggers += previous[i].trigger;
        }
        previousIndexStale = false;
    }
    // Only trigger pairs end with an event: they alone are marked seen, with this step's stamp, and the
    // list is looked through for the unseen only when some were not.
    if (previousSeen.size() < previous.size()) previousSeen.resize(previous.size(), 0);
    std::size_t triggersSeen = 0;
    bool metTwice = false;
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = manifolds[i];
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const bool trigger =
            ((o0->getUserIndex2() | o1->getUserIndex2()) & physics_detail::kStampTrigger) != 0;
        bool touching = false;
        for (int k = 0; k < n && !touching; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            touching = p.getDistance() <= 0 || (!trigger && p.getAppliedImpulse() > 0);
        }
        if (!touching) continue;
        std::uint64_t i0 = 0, i1 = 0;
        int bodyA = kBodyUnknown, bodyB = kBodyUnknown;
        const int u0 = o0->getUserIndex(), u1 = o1->getUserIndex();
        if ((u0 | u1) >= 0) {
            i0 = static_cast<std::uint64_t>(u0);
            i1 = static_cast<std::uint64_t>(u1);
            bodyA = (u0 < u1 ? o0 : o1)->getUserIndex3();
            bodyB = (u0 < u1 ? o1 : o0)->getUserIndex3();
        } else {
            const btManifoldPoint& p0 = m->getContactPoint(0);
            const std::optional<std::uint64_t> n0 = NamedIndex(*this, o0, p0.m_index0);
            const std::optional<std::uint64_t> n1 = NamedIndex(*this, o1, p0.m_index1);
            if (!n0 || !n1) continue;
            i0 = *n0;
            i1 = *n1;
        }
        // Creation indices are unique, so one index on both sides is one collider.
        if (i0 == i1) continue;
        const Touching& t =
            current.emplace_back(Touching{std::min(i0, i1), std::max(i0, i1), m, bodyA, bodyB, trigger});
        // The sorted comparison needs every touching pair: after a key met twice they are only listed.
        if (metTwice) continue;
        PairTable::Slot& slot = pairs.Claim(t.lo, t.hi);
        if (slot.stamp == stepStamp) {
            metTwice = true;
            continue;
        }
        if (slot.stamp == stepStamp - 1) {
            const std::size_t at = static_cast<std::size_t>(slot.index);
            const PairRecord& last = previous[at];
            if (last.trigger) {
                previousSeen[at] = stepStamp;
                ++triggersSeen;
            }
            Continued(t, last);
        } else {
            Began(t);
        }
        slot.stamp = stepStamp;
        slot.index = static_cast<int>(next.size() - 1);
    }
    if (metTwice) {
        GatherSorted();
        return;
    }
    if (triggersSeen < previousTriggers)
        for (std::size_t i = 0; i < previous.size(); ++i)
            if (previous[i].trigger && previousSeen[i] != stepStamp)
                events.push_back({EventKind::Exit, previous[i]});
    SortEvents();
    previous.swap(next);
    previousTriggers = nextTriggers;
}

void PhysicsWorld::Impl::SortEvents() {
    // Events go out in the colliders' creation order; no two share a key. The records are left where
    // they are and an order of them sorted.
    eventOrder.resize(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) eventOrder[i] = static_cast<std::uint32_t>(i);
    std::sort(eventOrder.begin(), eventOrder.end(),
              [this](std::uint32_t x, std::uint32_t y) { return PairLess(events[x].pair, events[y].pair); });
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
        const btVector3 va = simA->kind == SimKind::Body ? simA->startVelocity : btVector3(0, 0, 0);
        const btVector3 vb = simB->kind == SimKind::Body ? simB->startVelocity : btVector3(0, 0, 0);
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
    nextTriggers += r.trigger;
}

void PhysicsWorld::Impl::Stays(const Touching& t, const PairRecord& last) {
    // The colliders are the key's; the bodies they ride on are the last step's while the objects name
    // the same ones and every Ref still holds (a pooled copy's handles are renewed).
    const auto holds = [](int index, const Ref<RigidBody>& body) {
        return index == -1 || (index >= 0 && body);
    };
    const bool same = t.bodyIndexA == last.bodyIndexA && t.bodyIndexB == last.bodyIndexB &&
                      holds(t.bodyIndexA, last.bodyA) && holds(t.bodyIndexB, last.bodyB) && last.a && last.b;
    PairRecord r = same ? last : Record(t);
    r.trigger = true;
    events.push_back({EventKind::Stay, r});
    next.push_back(r);
    ++nextTriggers;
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
    SortEvents();
    previous.swap(next);
    previousIndexStale = true;
}

// ------------------------------------------------------------------------------------ pair index

namespace {
std::size_t SlotOf(std::uint64_t lo, std::uint64_t hi, std::size_t mask) {
    // Creation indices are small: the higher one turned into the top half keeps keys apart, and the
    // product's high half mixes both into the slot.
    const std::uint64_t h = (lo ^ (hi << 32 | hi >> 32)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & mask;
}
}  // namespace

void PhysicsWorld::Impl::PairTable::Reset(std::size_t count) {
    std::size_t room = 16;
    while (room < 2 * count) room *= 2;
    // Room is only ever added: the slots the last steps used stay, and this generation frees them.
    if (slots.size() < room) slots.resize(room);
    mask = room - 1;
    used = 0;
    if (++generation == 0) {
        for (Slot& s : slots) s.generation = 0;
        generation = 1;
    }
}

PhysicsWorld::Impl::PairTable::Slot& PhysicsWorld::Impl::PairTable::Claim(std::uint64_t lo,
                                                                          std::uint64_t hi) {
    for (std::size_t k = SlotOf(lo, hi, mask);; k = (k + 1) & mask) {
        Slot& s = slots[k];
        if (s.generation != generation) {
            s = {lo, hi, generation, 0, -1};
            ++used;
            return s;
        }
        if (s.lo == lo && s.hi == hi) return s;
    }
}

void PhysicsWorld::Impl::DispatchEvents() {
    for (const std::uint32_t index : eventOrder) {
        const Event& e = events[index];
        Collider* a = e.pair.a.Get();
        Collider* b = e.pair.b.Get();
        if (!a || !b) continue;
        if (e.kind != EventKind::Exit &&
            (!a->_state || !a->_state->registered || !b->_state || !b->_state->registered))
            continue;
        const Collision* col =
            e.pair.collision >= 0 ? &collisions[static_cast<std::size_t>(e.pair.collision)] : nullptr;
        // Only a callback can destroy either side or take it out of the world: after none, both stand.
        if (Deliver(*a, b, e.pair.bodyA, e.pair.bodyB, e.kind, col)) {
            b = e.pair.b.Get();
            if (!b || !e.pair.a) continue;
            if (e.kind != EventKind::Exit && (!b->_state || !b->_state->registered)) continue;
        }
        if (col) {
            Collision flipped = *col;
            flipped.relativeVelocity = -col->relativeVelocity;
            for (int k = 0; k < col->contactCount; ++k)
                flipped.contacts[static_cast<std::size_t>(k)].normal *= -1.0f;
            Deliver(*b, a, e.pair.bodyB, e.pair.bodyA, e.kind, &flipped);
        } else {
            Deliver(*b, a, e.pair.bodyB, e.pair.bodyA, e.kind, nullptr);
        }
    }
}

bool PhysicsWorld::Impl::Deliver(Collider& self, Collider* other, const Ref<RigidBody>& selfBody,
                                 const Ref<RigidBody>& otherBody, EventKind kind,
                                 const Collision* collision) {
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
    SceneObject& own = self.Owner();
    RigidBody* body = selfBody.Get();
    SceneObject* bodyObject = body && &body->Owner() != &own ? &body->Owner() : nullptr;
    const bool ownListens = (own.EventHooks() & hook) != 0;
    if (!ownListens && !(bodyObject && (bodyObject->EventHooks() & hook))) return false;

    // The other side is held by its Ref from here: a callback may destroy it.
    const Ref<Collider> otherRef(other);
    const Ref<Collider> selfRef(&self);
    bool called = false;
    auto notify = [&](SceneObject& o) {
        Ref<SceneObject> alive(&o);
        const std::size_t count = o.Components().size();
        // Only a callback can destroy the object or change its components.
        bool calledHere = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (calledHere && (!alive || i >= o.Components().size())) return false;
            Component* c = o.Components()[i].get();
            if (!(c->EventHooks() & hook)) continue;
            if (!c->IsActiveAndEnabled() || c->IsBeingDestroyed()) continue;
            Collider* otherCollider = called ? otherRef.Get() : other;
            if (!otherCollider) return false;
            calledHere = called = true;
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
    if (ownListens && !notify(own)) return called;
    // The body is looked up again after the object's own callbacks, as they may have ended it.
    if (called) {
        body = selfBody.Get();
        bodyObject = body && &body->Owner() != &own && selfRef ? &body->Owner() : nullptr;
    }
    if (bodyObject && (bodyObject->EventHooks() & hook)) notify(*bodyObject);
    return called;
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
        Deliver(*survivor, goneIsA ? p.a.Get() : p.b.Get(), goneIsA ? p.bodyB : p.bodyA,
                goneIsA ? p.bodyA : p.bodyB, EventKind::Exit, nullptr);
    }
}

}  // namespace mw
