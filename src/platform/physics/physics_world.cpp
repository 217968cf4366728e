#include "platform/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_allocator.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_contacts.h"

namespace mw {

using physics_detail::kStampDynamic;
using physics_detail::kStampFrozenAll;
using physics_detail::kStampLayer;
using physics_detail::kStampTrigger;
using physics_detail::Sim;
using physics_detail::SimKind;
using physics_detail::SimOf;
using physics_detail::ToBt;

namespace {

// Bullet combines the two sides' values with a callback per process; the mean reads as designers
// expect (a rubber marble on ice is half as grippy, not nearly frictionless).
btScalar MeanFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar MeanRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

void FreeAlgorithm(btBroadphasePair& pair, btCollisionDispatcher& dispatcher) {
    if (!pair.m_algorithm) return;
    pair.m_algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
    pair.m_algorithm = nullptr;
}

}  // namespace

// Decides, every step and for every broadphase pair, what Bullet computes: layers, kinematic and
// static pairs, and overlaps that must be seen while both sides sleep.
struct PhysicsWorld::Impl::Dispatcher : btCollisionDispatcher {
    Dispatcher(btCollisionConfiguration* config, Impl& impl) : btCollisionDispatcher(config), impl(impl) {
        setNearCallback(&Near);
    }

    // Most pairs are solid, awake and on colliding layers: they take Bullet's own callback with no
    // more than the raw one reads. The rest go apart, so this one keeps no wrappers on its stack.
    static void Near(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        const int a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject)->getUserIndex2();
        const int b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject)->getUserIndex2();
        if ((a | b) & (kStampTrigger | kStampFrozenAll)) {
            NearApart(pair, d, info, a, b);
            return;
        }
        // Solid pairs matter only when one side is a moving body; kinematic and static shapes pass
        // through each other, as in the engines our designers know.
        if (((a | b) & kStampDynamic) &&
            static_cast<Dispatcher&>(d).impl.LayersCollide(a & kStampLayer, b & kStampLayer)) {
            btCollisionDispatcher::defaultNearCallback(pair, d, info);
            return;
        }
        // Drop the cached contacts too, or a pair that stops counting would look touching forever.
        FreeAlgorithm(pair, d);
    }

    // Trigger zones report stays while a marble sleeps in them, and frozen bodies are kept asleep on
    // purpose: Bullet would skip both, so their narrowphase runs here unconditionally.
    [[gnu::noinline]] static void NearApart(btBroadphasePair& pair, btCollisionDispatcher& d,
                                            const btDispatcherInfo& info, int a, int b) {
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        Impl& w = static_cast<Dispatcher&>(d).impl;
        const bool trigger = ((a | b) & kStampTrigger) != 0;
        bool run = w.LayersCollide(a & kStampLayer, b & kStampLayer);
        if (run && !trigger) run = ((a | b) & kStampDynamic) != 0;
        if (!run) {
            FreeAlgorithm(pair, d);
            return;
        }
        btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1, -1);
        btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1, -1);
        if (!pair.m_algorithm)
            pair.m_algorithm = d.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        if (pair.m_algorithm) {
            btManifoldResult result(&w0, &w1);
            pair.m_algorithm->processCollision(&w0, &w1, info, &result);
        }
    }

    // Bullet's algorithms ask this before they make room for contacts; ours must get it while asleep.
    bool needsCollision(const btCollisionObject* o0, const btCollisionObject* o1) override {
        if ((o0->getUserIndex2() | o1->getUserIndex2()) & (kStampTrigger | kStampFrozenAll)) return true;
        return btCollisionDispatcher::needsCollision(o0, o1);
    }

    Impl& impl;
};

// Bullet integrates a body's rotation from its spin right after solving the contacts; limiting the
// spin there (not before the step) lets the solver see the true spin and keeps what it leaves in range.
// What the step's events and write-back need of each body as the step began is read in the pass Bullet
// makes before it moves any (its kinematic bookkeeping, done here as Bullet does it), so the bodies are
// not walked once more.
struct SpinLimitedWorld : btDiscreteDynamicsWorld {
    SpinLimitedWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                     btCollisionConfiguration* c, PhysicsWorld::Impl& impl)
        : btDiscreteDynamicsWorld(d, b, s, c), impl(impl) {}
    void integrateTransforms(btScalar timeStep) override {
        impl.LimitSpins();
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    }
    void saveKinematicState(btScalar timeStep) override { impl.ReadStepStart(timeStep, true); }
    // Bullet refreshes the box of every awake object, looking at each object in the world to find
    // them; only bodies are ever awake here (static and trigger objects join asleep, and nothing wakes
    // them: their boxes follow their moves in Sync), so only the bodies are looked at, in Bullet's order.
    void updateAabbs() override {
        if (getForceUpdateAllAabbs()) {
            btDiscreteDynamicsWorld::updateAabbs();
            return;
        }
        for (btCollisionObject* o : impl.BodiesInWorldOrder())
            if (o->isActive()) updateSingleAabb(o);
    }
    PhysicsWorld::Impl& impl;
};

const std::vector<btCollisionObject*>& PhysicsWorld::Impl::BodiesInWorldOrder() {
    if (worldOrderStale) {
        worldOrder.clear();
        const btCollisionObjectArray& objects = world->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i)
            if (btRigidBody::upcast(objects[i])) worldOrder.push_back(objects[i]);
        worldOrderStale = false;
    }
    return worldOrder;
}

void PhysicsWorld::Impl::ReadStepStart(btScalar timeStep, bool saveKinematic) {
    // Every Bullet body in the world is one of bodySims; the other objects are never rigid bodies, and
    // Bullet's own pass would look at each of them (a level's static colliders) for nothing.
    for (Sim* s : bodySims) {
        auto* body = static_cast<btRigidBody*>(s->object);
        s->activeAtStart = body->isActive();
        s->startVelocity = body->getLinearVelocity();
        if (saveKinematic && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    }
    stepStartRead = true;
}

void PhysicsWorld::Impl::LimitSpins() {
    if (spinLimited == 0) return;
    for (Sim* s : bodySims) {
        const float limit = s->spinLimit;
        if (limit <= 0) continue;
        auto& body = *static_cast<btRigidBody*>(s->object);
        const btVector3 w = body.getAngularVelocity();
        // Plainly under the limit (short of it by more than the rounding of the square): no root.
        if (w.length2() < limit * limit * 0.999f) continue;
        const btScalar length = w.length();
        if (length > limit) body.setAngularVelocity(w * (limit / length));
    }
}

void PhysicsWorld::Impl::SetSpinLimit(RigidBody& rb, float limit) {
    if (!rb._state) return;
    Sim& s = rb._state->sim;
    if (s.inWorld) spinLimited += static_cast<int>(limit > 0) - static_cast<int>(s.spinLimit > 0);
    s.spinLimit = limit;
}

// Broadphase pairs: never two static shapes, never two parts of one body. The bodies are told by the
// creation index stamped in each object (StampPairFlags), the Sims read only past an int's range.
struct PhysicsWorld::Impl::PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        const auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        const int i0 = o0->getUserIndex3();
        const int i1 = o1->getUserIndex3();
        if (i0 >= -1 && i1 >= -1) return (i0 >= 0 || i1 >= 0) && i0 != i1;
        const Sim* a = SimOf(o0);
        const Sim* b = SimOf(o1);
        const RigidBody* ra = a->kind == SimKind::Body ? a->body : a->attachedBody;
        const RigidBody* rb = b->kind == SimKind::Body ? b->body : b->attachedBody;
        if (!ra && !rb) return false;
        return ra != rb;
    }
};

// ------------------------------------------------------------------------------------------ module

PhysicsWorld::PhysicsWorld(Engine& engine) : _engine(engine), _impl(std::make_unique<Impl>(*this, engine)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::PhysicsStep(float fixedDelta) {
    if (!(fixedDelta > 0)) return;
    _impl->Step(fixedDelta);
    ++_stepCount;
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z)) {
        Log::Error("PhysicsWorld : gravity must be finite; keeping the current value");
        return;
    }
    _gravity = gravity;
    _impl->ApplyGravity(gravity);
}

void PhysicsWorld::SetSleepThresholds(float linear, float angular) {
    if (!std::isfinite(linear) || !std::isfinite(angular) || linear < 0 || angular < 0) {
        Log::Error(
            "PhysicsWorld : sleep thresholds must be finite and not negative; keeping the current ones");
        return;
    }
    _sleepLinear = linear;
    _sleepAngular = angular;
    _impl->ApplySleepThresholds(linear, angular);
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("PhysicsWorld : layers run from 0 to 31 (got " + std::to_string(a) + ", " +
                   std::to_string(b) + ")");
        return;
    }
    if (collide) {
        _impl->layerMasks[a] |= 1u << b;
        _impl->layerMasks[b] |= 1u << a;
    } else {
        _impl->layerMasks[a] &= ~(1u << b);
        _impl->layerMasks[b] &= ~(1u << a);
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return _impl->LayersCollide(a, b);
}

void PhysicsWorld::Prepare(SceneObject& root) {
    root.ForEachComponentInChildren<RigidBody>([&](RigidBody& rb) { _impl->PrepareBody(rb); }, true);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance, std::uint32_t layerMask,
                                                bool hitTriggers) {
    return _impl->Raycast(origin, direction, maxDistance, layerMask, hitTriggers);
}

// ------------------------------------------------------------------------------------------ impl

PhysicsWorld::Impl::Impl(PhysicsWorld& owner, Engine& engine) : owner(owner), engine(engine) {
    physics_detail::UsePooledBulletAllocator();
    gCalculateCombinedFrictionCallback = &MeanFriction;
    gCalculateCombinedRestitutionCallback = &MeanRestitution;
    FreshWorld();
    for (auto& m : layerMasks) m = 0xffffffffu;
    sims.reserve(512);
    bodySims.reserve(256);
    // Pooled copies join these lists only on their first launch, in play.
    bodies.reserve(256);
    colliders.reserve(512);
    homeQueue.reserve(512);
    bodyQueue.reserve(256);
    previous.reserve(512);
    next.reserve(512);
    current.reserve(512);
    previousSeen.reserve(512);
    pairs.Reset(512);
    events.reserve(512);
    eventOrder.reserve(512);
    collisions.reserve(64);
    worldOrder.reserve(256);
}

PhysicsWorld::Impl::~Impl() {
    // Components may outlive the module only in odd teardown orders; leave them harmless.
    for (Collider* c : std::vector<Collider*>(colliders)) ForgetCollider(*c);
    for (RigidBody* rb : std::vector<RigidBody*>(bodies)) ForgetBody(*rb);
    for (Sim* s : std::vector<Sim*>(sims)) RemoveFromWorld(*s);
}

void PhysicsWorld::Impl::FreshWorld() {
    worldOrderStale = true;
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    // Bullet's pools are laid out (every element written) when made: its default of 4096 manifolds
    // and pair algorithms is 3.6 MB resident. A level touches a few hundred of each at the most;
    // past the pool Bullet takes the heap, so a busier scene still plays the same.
    btDefaultCollisionConstructionInfo sizes;
    sizes.m_defaultMaxPersistentManifoldPoolSize = 1024;
    sizes.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    config = std::make_unique<btDefaultCollisionConfiguration>(sizes);
    dispatcher = std::make_unique<Dispatcher>(config.get(), *this);
    if (PhysicsWorld::SphereContacts()) RegisterSphereContacts(*dispatcher);
    broadphase = std::make_unique<btDbvtBroadphase>();
    if (!filter) filter = std::make_unique<PairFilter>();
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<SpinLimitedWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get(),
                                               *this);
    world->setGravity(ToBt(owner.Gravity()));
    // Sleeping and static objects keep their boxes; we refresh the ones we move ourselves.
    world->setForceUpdateAllAabbs(false);
    worldUsed = false;
}

void PhysicsWorld::Impl::ReuseWorld() {
    // The broadphase's trees, proxy ids and stage counters, the solver's seed and the places of the
    // tree nodes decide the order in which pairs are met and solved; the rest (pools, the pair
    // cache's table, the dispatcher) is only room. Keeping the room saves a new world a load.
    broadphase->resetPool(dispatcher.get());
    solver->reset();
    if (!nodes.Reset() && !nodesOutReported) {
        nodesOutReported = true;
        Log::Warning("PhysicsWorld : " + std::to_string(nodes.InUse()) +
                     " broadphase nodes still out in an emptied world; a scene may step differently "
                     "after another than alone");
    }
    worldUsed = false;
}

void PhysicsWorld::Impl::AddToWorld(Sim& s) {
    if (s.inWorld || !s.object) return;
    physics_detail::NodeArena::Scope arena(nodes);
    // The first object into an emptied world (the next scene) finds it as new: what the last scene
    // left would otherwise make a scene loaded after others step differently from the same scene
    // loaded first.
    if (worldUsed && world->getNumCollisionObjects() == 0) ReuseWorld();
    worldUsed = true;
    s.layer = s.transform->Owner().Layer() & 31;
    physics_detail::StampPairFlags(s);
    if (s.kind == SimKind::Body) {
        auto* rigid = static_cast<btRigidBody*>(s.object);
        world->addRigidBody(rigid);
        if (s.frozenAll) rigid->forceActivationState(ISLAND_SLEEPING);
    } else {
        world->addCollisionObject(s.object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        // Asleep, so Bullet neither refreshes its box every step nor pairs it with sleeping bodies. The
        // step relies on it (SpinLimitedWorld::updateAabbs): never wake one.
        s.object->forceActivationState(ISLAND_SLEEPING);
    }
    s.inWorld = true;
    worldOrderStale = true;
    sims.push_back(&s);
    if (s.kind == SimKind::Body) {
        bodySims.push_back(&s);
        spinLimited += s.spinLimit > 0 ? 1 : 0;
    }
}

void PhysicsWorld::Impl::RemoveFromWorld(Sim& s) {
    if (!s.inWorld) return;
    physics_detail::NodeArena::Scope arena(nodes);
    if (s.kind == SimKind::Body)
        world->removeRigidBody(static_cast<btRigidBody*>(s.object));
    else
        world->removeCollisionObject(s.object);
    s.inWorld = false;
    // Bullet fills the hole an object leaves with its last one.
    worldOrderStale = true;
    std::erase(sims, &s);
    if (s.kind == SimKind::Body) {
        std::erase(bodySims, &s);
        spinLimited -= s.spinLimit > 0 ? 1 : 0;
    }
}

// ------------------------------------------------------------------------------------------ facade

namespace {
PhysicsWorld* CurrentWorld(const char* what) {
    Engine* e = Engine::Current();
    if (!e) {
        Log::Error(std::string("Physics : ") + what + " needs a running engine");
        return nullptr;
    }
    return &e->GetModule<PhysicsWorld>();
}
}  // namespace

std::optional<RaycastHit> Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                           float maxDistance, std::uint32_t layerMask, bool hitTriggers) {
    PhysicsWorld* w = CurrentWorld("Raycast");
    return w ? w->Raycast(origin, direction, maxDistance, layerMask, hitTriggers) : std::nullopt;
}

glm::vec3 Physics::Gravity() {
    PhysicsWorld* w = CurrentWorld("Gravity");
    return w ? w->Gravity() : glm::vec3(0, -9.81f, 0);
}

void Physics::SetGravity(const glm::vec3& gravity) {
    if (PhysicsWorld* w = CurrentWorld("SetGravity")) w->SetGravity(gravity);
}

void Physics::SetLayerCollision(int a, int b, bool collide) {
    if (PhysicsWorld* w = CurrentWorld("SetLayerCollision")) w->SetLayerCollision(a, b, collide);
}

}  // namespace mw
