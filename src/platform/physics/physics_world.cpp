#include "platform/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/rigid_body.h"

namespace mw {

using physics_detail::BodyState;
using physics_detail::ColliderState;
using physics_detail::Sim;
using physics_detail::SimKind;
using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {

// Marbles are small and slow next to Bullet's defaults (0.8 m/s, 1 rad/s), which would put a slowly
// rolling marble to sleep mid-board.
constexpr btScalar kSleepLinear = 0.05f;
constexpr btScalar kSleepAngular = 0.1f;
// Rays longer than this are cut: Bullet's ray test works on finite segments.
constexpr float kLongestRay = 1.0e5f;

Sim* SimOf(const btCollisionObject* o) {
    return static_cast<Sim*>(o->getUserPointer());
}

// Bullet combines the two sides' values with a callback per process; the mean reads as designers
// expect (a rubber marble on ice is half as grippy, not nearly frictionless).
btScalar MeanFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar MeanRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

bool SamePose(const btTransform& a, const btTransform& b) {
    if (a.getOrigin() != b.getOrigin()) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    // q and -q are the same rotation.
    const btScalar sign = qa.dot(qb) < 0 ? btScalar(-1) : btScalar(1);
    for (int i = 0; i < 4; ++i)
        if (std::abs(qa[i] - sign * qb[i]) > btScalar(1e-6)) return false;
    return true;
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

    static void Near(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        const Sim* a = SimOf(o0);
        const Sim* b = SimOf(o1);
        Impl& w = static_cast<Dispatcher&>(d).impl;
        const bool trigger = a->kind == SimKind::Trigger || b->kind == SimKind::Trigger;
        bool run = w.LayersCollide(a->layer, b->layer);
        // Solid pairs matter only when one side is a moving body; kinematic and static shapes pass
        // through each other, as in the engines our designers know.
        if (run && !trigger) run = a->dynamic || b->dynamic;
        if (!run) {
            // Drop the cached contacts too, or a pair that stops counting would look touching forever.
            FreeAlgorithm(pair, d);
            return;
        }
        if (trigger || a->frozenAll || b->frozenAll) {
            // Trigger zones report stays while a marble sleeps in them, and frozen bodies are kept asleep
            // on purpose: Bullet would skip both, so their narrowphase runs here unconditionally.
            btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1,
                                        -1);
            btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1,
                                        -1);
            if (!pair.m_algorithm)
                pair.m_algorithm = d.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
            if (pair.m_algorithm) {
                btManifoldResult result(&w0, &w1);
                pair.m_algorithm->processCollision(&w0, &w1, info, &result);
            }
            return;
        }
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
    }

    // Bullet's algorithms ask this before they make room for contacts; ours must get it while asleep.
    bool needsCollision(const btCollisionObject* o0, const btCollisionObject* o1) override {
        const Sim* a = SimOf(o0);
        const Sim* b = SimOf(o1);
        if (a->kind == SimKind::Trigger || b->kind == SimKind::Trigger || a->frozenAll || b->frozenAll)
            return true;
        return btCollisionDispatcher::needsCollision(o0, o1);
    }

    Impl& impl;
};

// Broadphase pairs: never two static shapes, never two parts of one body.
struct PhysicsWorld::Impl::PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Sim* a = SimOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const Sim* b = SimOf(static_cast<btCollisionObject*>(p1->m_clientObject));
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

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance, std::uint32_t layerMask,
                                                bool hitTriggers) {
    return _impl->Raycast(origin, direction, maxDistance, layerMask, hitTriggers);
}

// ------------------------------------------------------------------------------------------ impl

PhysicsWorld::Impl::Impl(PhysicsWorld& owner, Engine& engine) : owner(owner), engine(engine) {
    gCalculateCombinedFrictionCallback = &MeanFriction;
    gCalculateCombinedRestitutionCallback = &MeanRestitution;
    FreshWorld();
    for (auto& m : layerMasks) m = 0xffffffffu;
    sims.reserve(512);
    previous.reserve(512);
    current.reserve(512);
    events.reserve(512);
    collisions.reserve(64);
}

PhysicsWorld::Impl::~Impl() {
    // Components may outlive the module only in odd teardown orders; leave them harmless.
    for (Collider* c : std::vector<Collider*>(colliders)) ForgetCollider(*c);
    for (RigidBody* rb : std::vector<RigidBody*>(bodies)) ForgetBody(*rb);
    for (Sim* s : std::vector<Sim*>(sims)) RemoveFromWorld(*s);
}

void PhysicsWorld::Impl::FreshWorld() {
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<Dispatcher>(config.get(), *this);
    broadphase = std::make_unique<btDbvtBroadphase>();
    if (!filter) filter = std::make_unique<PairFilter>();
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      config.get());
    world->setGravity(ToBt(owner.Gravity()));
    // Sleeping and static objects keep their boxes; we refresh the ones we move ourselves.
    world->setForceUpdateAllAabbs(false);
    worldUsed = false;
}

void PhysicsWorld::Impl::AddToWorld(Sim& s) {
    if (s.inWorld || !s.object) return;
    // The first object into an emptied world (the next scene) gets a new Bullet world: the old one's
    // broadphase tree, ids, pools and caches decide the order in which pairs are met and solved, so
    // a scene loaded after others would step differently from the same scene loaded first.
    if (worldUsed && world->getNumCollisionObjects() == 0) FreshWorld();
    worldUsed = true;
    if (s.kind == SimKind::Body) {
        auto* rigid = static_cast<btRigidBody*>(s.object);
        world->addRigidBody(rigid);
        if (s.frozenAll) rigid->forceActivationState(ISLAND_SLEEPING);
    } else {
        world->addCollisionObject(s.object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        // Asleep, so Bullet neither refreshes its box every step nor pairs it with sleeping bodies.
        s.object->forceActivationState(ISLAND_SLEEPING);
    }
    s.inWorld = true;
    sims.push_back(&s);
}

void PhysicsWorld::Impl::RemoveFromWorld(Sim& s) {
    if (!s.inWorld) return;
    if (s.kind == SimKind::Body)
        world->removeRigidBody(static_cast<btRigidBody*>(s.object));
    else
        world->removeCollisionObject(s.object);
    s.inWorld = false;
    std::erase(sims, &s);
}

// ------------------------------------------------------------------------------------------ bodies

void PhysicsWorld::Impl::AddBody(RigidBody& rb) {
    if (!rb._state) rb._state = std::make_unique<BodyState>();
    BodyState& st = *rb._state;
    if (st.registered) return;
    st.registered = true;
    Sim& s = st.sim;
    s.kind = SimKind::Body;
    s.body = &rb;
    s.transform = &rb.GetTransform();
    s.layer = rb.Owner().Layer() & 31;
    btRigidBody::btRigidBodyConstructionInfo info(rb._mass, nullptr, &st.empty, btVector3(0, 0, 0));
    st.rigid = std::make_unique<btRigidBody>(info);
    st.rigid->setUserPointer(&s);
    st.rigid->setSleepingThresholds(kSleepLinear, kSleepAngular);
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
    for (Collider* c : rb.Owner().GetComponentsInChildren<Collider>())
        if (c->_state && c->_state->registered) QueueHome(*c);
}

void PhysicsWorld::Impl::RemoveBody(RigidBody& rb) {
    if (!rb._state || !rb._state->registered) return;
    BodyState& st = *rb._state;
    Sim& s = st.sim;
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
            QueueHome(*c);
        }
    }
    if (st.compound) st.compound.reset();
    st.rigid.reset();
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
        body.setAngularFactor(btVector3(1, 1, 1));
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
}

void PhysicsWorld::Impl::ApplyGravity(const glm::vec3& g) {
    world->setGravity(ToBt(g));
    // Bullet only updates bodies that are awake; sleeping ones must fall the new way when they wake.
    for (RigidBody* rb : bodies) {
        btRigidBody* body = rb->_state->rigid.get();
        if (body && rb->_useGravity && !rb->_state->sim.bulletKinematic) body->setGravity(ToBt(g));
    }
}

// ------------------------------------------------------------------------------------------ colliders

void PhysicsWorld::Impl::AddCollider(Collider& c) {
    if (!c._state) c._state = std::make_unique<ColliderState>();
    ColliderState& st = *c._state;
    if (st.registered) return;
    st.registered = true;
    st.sim.collider = &c;
    st.sim.transform = &c.GetTransform();
    colliders.push_back(&c);
    QueueHome(c);
}

void PhysicsWorld::Impl::RemoveCollider(Collider& c, bool destroying) {
    if (!c._state || !c._state->registered) return;
    ColliderState& st = *c._state;
    DetachFromBody(c);
    RemoveFromWorld(st.sim);
    st.sim.attachedBody = nullptr;
    st.registered = false;
    st.homeQueued = false;
    std::erase(colliders, &c);
    std::erase(homeQueue, &c);
    if (destroying) DispatchExitsNow(c);
}

void PhysicsWorld::Impl::ForgetCollider(Collider& c) {
    RemoveCollider(c, false);
    std::erase_if(previous, [&](const PairRecord& p) { return p.a.Get() == &c || p.b.Get() == &c; });
    c._state.reset();
    c._world = nullptr;
}

void PhysicsWorld::Impl::QueueHome(Collider& c) {
    ColliderState& st = *c._state;
    if (st.homeQueued || !st.registered) return;
    st.homeQueued = true;
    homeQueue.push_back(&c);
}

void PhysicsWorld::Impl::DetachFromBody(Collider& c) {
    ColliderState& st = *c._state;
    RigidBody* old = st.owner;
    if (!old) return;
    st.owner = nullptr;
    if (old->_state) {
        std::erase(old->_state->children, &c);
        // Rebuild now: the body's shape may point at this collider's shape, which can go at any moment.
        if (old->_state->registered) RebuildBody(*old);
    }
}

btTransform PhysicsWorld::Impl::ColliderWorldPose(Collider& c) const {
    const Transform& t = c.GetTransform();
    const glm::vec3 scale = t.LossyScale();
    glm::vec3 center(0);
    switch (c.Kind()) {
        case Collider::ShapeKind::Sphere:
            center = static_cast<SphereCollider&>(c).Center();
            break;
        case Collider::ShapeKind::Box:
            center = static_cast<BoxCollider&>(c).Center();
            break;
        case Collider::ShapeKind::Capsule:
            center = static_cast<CapsuleCollider&>(c).Center();
            break;
        case Collider::ShapeKind::Mesh:
            break;
    }
    const glm::quat rot = t.Rotation();
    return btTransform(ToBt(rot), ToBt(t.Position() + rot * (center * scale)));
}

bool PhysicsWorld::Impl::BuildShape(Collider& c, bool forBody) {
    ColliderState& st = *c._state;
    // Bullet must not hold the old shape while it goes (a body's shape is rebuilt by our caller).
    RemoveFromWorld(st.sim);
    const glm::vec3 scale = c.GetTransform().LossyScale();
    const glm::vec3 s = glm::abs(scale);
    std::unique_ptr<btCollisionShape> shape;
    float volume = 0;
    switch (c.Kind()) {
        case Collider::ShapeKind::Sphere: {
            const float r = static_cast<SphereCollider&>(c).Radius() * std::max({s.x, s.y, s.z});
            shape = std::make_unique<btSphereShape>(r);
            volume = 4.18879f * r * r * r;
            break;
        }
        case Collider::ShapeKind::Box: {
            const glm::vec3 half = static_cast<BoxCollider&>(c).Size() * s * 0.5f;
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // Bullet keeps the margin inside the box; thin boards need a thinner one.
            const float thinnest = std::min({half.x, half.y, half.z});
            box->setMargin(std::min(box->getMargin(), thinnest * 0.5f));
            shape = std::move(box);
            volume = 8 * half.x * half.y * half.z;
            break;
        }
        case Collider::ShapeKind::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(c);
            const int axis = cap.Direction();
            const float along = s[axis];
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float r = cap.Radius() * across;
            const float h = std::max(cap.Height() * along - 2 * r, 0.0f);
            if (axis == 0)
                shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (axis == 2)
                shape = std::make_unique<btCapsuleShapeZ>(r, h);
            else
                shape = std::make_unique<btCapsuleShape>(r, h);
            volume = 3.14159265f * r * r * (h + 4.0f / 3.0f * r);
            break;
        }
        case Collider::ShapeKind::Mesh: {
            auto& mesh = static_cast<MeshCollider&>(c);
            const auto& verts = mesh.Vertices();
            const auto& idx = mesh.Indices();
            std::string problem;
            if (verts.empty() || idx.empty())
                problem = "has no triangles";
            else if (idx.size() % 3 != 0)
                problem = "has " + std::to_string(idx.size()) + " indices, not whole triangles";
            else
                for (int i : idx)
                    if (i < 0 || static_cast<std::size_t>(i) >= verts.size()) {
                        problem = "has an index (" + std::to_string(i) + ") outside its " +
                                  std::to_string(verts.size()) + " vertices";
                        break;
                    }
            if (!problem.empty()) {
                if (!st.meshErrorReported)
                    Log::Error("MeshCollider : \"" + c.Owner().Name() + "\" " + problem +
                               "; it takes no part in physics");
                st.meshErrorReported = true;
                st.shape.reset();
                st.meshInterface.reset();
                st.shapeDirty = false;
                st.builtScale = scale;
                st.builtForBody = forBody;
                st.volume = 0;
                return false;
            }
            st.meshErrorReported = false;
            if (forBody) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const glm::vec3& v : verts) hull->addPoint(ToBt(v * s), false);
                hull->recalcLocalAabb();
                btVector3 lo, hi;
                hull->getAabb(btTransform::getIdentity(), lo, hi);
                const btVector3 e = hi - lo;
                volume = e.x() * e.y() * e.z();
                shape = std::move(hull);
            } else {
                st.meshVertices.clear();
                for (const glm::vec3& v : verts) {
                    st.meshVertices.push_back(v.x * s.x);
                    st.meshVertices.push_back(v.y * s.y);
                    st.meshVertices.push_back(v.z * s.z);
                }
                st.meshIndices = idx;
                st.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(st.meshIndices.size() / 3), st.meshIndices.data(), 3 * sizeof(int),
                    static_cast<int>(verts.size()), st.meshVertices.data(), 3 * sizeof(btScalar));
                shape = std::make_unique<btBvhTriangleMeshShape>(st.meshInterface.get(), true);
            }
            break;
        }
    }
    st.shape = std::move(shape);
    st.builtScale = scale;
    st.builtForBody = forBody;
    st.shapeDirty = false;
    st.volume = volume;
    return st.shape != nullptr;
}

void PhysicsWorld::Impl::EnsureOwnObject(Collider& c, SimKind kind, RigidBody* attachedBody) {
    ColliderState& st = *c._state;
    Sim& s = st.sim;
    RemoveFromWorld(s);
    if (!st.shape) return;
    if (!st.object) st.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *st.object;
    o.setCollisionShape(st.shape.get());
    o.setUserPointer(&s);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (kind == SimKind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setFriction(c.Friction());
    o.setRestitution(c.Bounciness());
    o.setWorldTransform(ColliderWorldPose(c));
    s.kind = kind;
    s.object = &o;
    s.attachedBody = attachedBody;
    s.body = nullptr;
    s.dynamic = false;
    s.bulletKinematic = false;
    s.frozenAll = false;
    s.layer = c.Owner().Layer() & 31;
    s.syncedVersion = c.GetTransform().WorldVersion();
    AddToWorld(s);
}

void PhysicsWorld::Impl::Home(Collider& c) {
    ColliderState& st = *c._state;
    if (!st.registered) return;
    RigidBody* body = nullptr;
    for (Transform* t = &c.GetTransform(); t && !body; t = t->Parent()) {
        for (auto& comp : t->Owner().Components()) {
            auto* rb = dynamic_cast<RigidBody*>(comp.get());
            if (rb && rb->_state && rb->_state->registered) {
                body = rb;
                break;
            }
        }
    }
    if (c.IsTrigger() || !body) {
        DetachFromBody(c);
        const bool forBody = body != nullptr;
        if (st.shapeDirty || st.builtForBody != forBody || st.builtScale != c.GetTransform().LossyScale())
            BuildShape(c, forBody);
        EnsureOwnObject(c, c.IsTrigger() ? SimKind::Trigger : SimKind::Static, body);
        return;
    }
    RemoveFromWorld(st.sim);
    st.sim.attachedBody = nullptr;
    if (st.owner != body) {
        DetachFromBody(c);
        auto& kids = body->_state->children;
        auto at = std::lower_bound(kids.begin(), kids.end(), &c, [](Collider* x, Collider* y) {
            return x->CreationIndex() < y->CreationIndex();
        });
        kids.insert(at, &c);
        st.owner = body;
    }
    QueueBody(*body);
}

void PhysicsWorld::Impl::RebuildBody(RigidBody& rb) {
    BodyState& st = *rb._state;
    if (!st.registered || !st.rigid) return;
    btRigidBody& body = *st.rigid;
    Sim& s = st.sim;
    const Transform& t = rb.GetTransform();
    const glm::vec3 bodyPos = t.Position();
    const glm::quat bodyRot = t.Rotation();
    const glm::quat invRot = glm::inverse(bodyRot);

    RemoveFromWorld(s);
    struct Part {
        Collider* collider;
        btTransform local;  // in the object's frame, before the centre-of-mass shift
        float volume;
    };
    std::vector<Part> parts;
    parts.reserve(st.children.size());
    float totalVolume = 0;
    glm::vec3 weighted(0);
    for (Collider* c : st.children) {
        ColliderState& cs = *c->_state;
        if (cs.shapeDirty || !cs.builtForBody || cs.builtScale != c->GetTransform().LossyScale())
            BuildShape(*c, true);
        cs.childVersion = c->GetTransform().WorldVersion();
        if (!cs.shape) continue;
        const btTransform world = ColliderWorldPose(*c);
        const glm::vec3 localPos = invRot * (ToGlm(world.getOrigin()) - bodyPos);
        const glm::quat localRot = invRot * ToGlm(world.getRotation());
        parts.push_back({c, btTransform(ToBt(localRot), ToBt(localPos)), cs.volume});
        totalVolume += cs.volume;
        weighted += localPos * cs.volume;
    }
    if (rb._autoCenterOfMass)
        st.com = totalVolume > 0 ? weighted / totalVolume : glm::vec3(0);
    else
        st.com = rb._centerOfMass;

    st.compound.reset();
    btCollisionShape* shape = &st.empty;
    // Inertia per kilogram; ApplyBodyMode scales it by the mass.
    btVector3 inertia(0, 0, 0);
    const float mass = 1;
    s.compound = false;
    if (parts.size() == 1 && st.com == glm::vec3(0) && parts[0].local.getOrigin().isZero() &&
        parts[0].local.getRotation() == btQuaternion::getIdentity()) {
        shape = parts[0].collider->_state->shape.get();
        shape->calculateLocalInertia(mass, inertia);
    } else if (!parts.empty()) {
        st.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
        const btVector3 shift = ToBt(st.com);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            btTransform local = parts[i].local;
            local.setOrigin(local.getOrigin() - shift);
            parts[i].collider->_state->childLocal = local;
            st.compound->addChildShape(local, parts[i].collider->_state->shape.get());
            // Each part's own inertia turned into the body frame, plus its offset (parallel axes).
            const float m = totalVolume > 0 ? mass * parts[i].volume / totalVolume
                                            : mass / static_cast<float>(parts.size());
            btVector3 own;
            parts[i].collider->_state->shape->calculateLocalInertia(m, own);
            const btMatrix3x3& R = local.getBasis();
            const btVector3 d = local.getOrigin();
            for (int k = 0; k < 3; ++k) {
                btScalar v = 0;
                for (int j = 0; j < 3; ++j) v += R[k][j] * R[k][j] * own[j];
                inertia[k] += v + m * (d.length2() - d[k] * d[k]);
            }
        }
        shape = st.compound.get();
        s.compound = true;
    }
    // Contacts name compound children by index: keep the colliders in that order.
    st.shaped.clear();
    for (const Part& p : parts) st.shaped.push_back(p.collider);
    body.setCollisionShape(shape);
    if (!parts.empty()) {
        Collider& first = *parts.front().collider;
        body.setFriction(first.Friction());
        body.setRestitution(first.Bounciness());
    }
    // A body without colliders still falls and spins like a unit sphere of its mass.
    st.unitInertia = parts.empty() ? btVector3(0.4f, 0.4f, 0.4f) : inertia;
    const btTransform pose(ToBt(bodyRot), ToBt(bodyPos + bodyRot * st.com));
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    st.frozenOrigin = pose.getOrigin();
    s.layer = rb.Owner().Layer() & 31;
    s.syncedVersion = t.WorldVersion();
    st.shapeDirty = false;
    AddToWorld(s);
    ApplyBodyMode(rb);
}

// ------------------------------------------------------------------------------------------ step

void PhysicsWorld::Impl::Sync() {
    // Whatever was destroyed since the last step leaves now; its overlaps end in this step's events.
    for (std::size_t i = bodies.size(); i-- > 0;)
        if (i < bodies.size() && bodies[i]->IsBeingDestroyed()) RemoveBody(*bodies[i]);
    for (std::size_t i = colliders.size(); i-- > 0;)
        if (i < colliders.size() && colliders[i]->IsBeingDestroyed()) RemoveCollider(*colliders[i], false);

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

    for (std::size_t i = 0; i < sims.size();) {
        Sim* s = sims[i];
        s->layer = s->transform->Owner().Layer() & 31;
        if (s->transform->WorldVersion() != s->syncedVersion) PushPose(*s);
        // A push that rebuilt the object moved it to the end; the next one now sits at i.
        if (i < sims.size() && sims[i] == s) ++i;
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
    for (Sim* sp : sims) {
        Sim& s = *sp;
        if (s.kind != SimKind::Body || s.bulletKinematic) continue;
        btRigidBody& body = *static_cast<btRigidBody*>(s.object);
        if (!s.activeAtStart && !body.isActive()) continue;
        BodyState& st = *s.body->_state;
        btTransform w = body.getWorldTransform();
        const btVector3& factor = body.getLinearFactor();
        if (factor.x() == 0 || factor.y() == 0 || factor.z() == 0) {
            btVector3 o = w.getOrigin();
            for (int i = 0; i < 3; ++i)
                if (factor[i] == 0) o[i] = st.frozenOrigin[i];
            if (o != w.getOrigin()) {
                w.setOrigin(o);
                body.setWorldTransform(w);
            }
        }
        const glm::quat rot = ToGlm(w.getRotation());
        glm::vec3 pos = ToGlm(w.getOrigin());
        if (st.com != glm::vec3(0)) pos -= rot * st.com;
        s.transform->SetPositionAndRotation(pos, rot);
        s.syncedVersion = s.transform->WorldVersion();
        for (Collider* c : st.children) c->_state->childVersion = c->GetTransform().WorldVersion();
    }
}

void PhysicsWorld::Impl::Step(float dt) {
    Sync();
    for (Sim* sp : sims) {
        if (sp->kind != SimKind::Body) continue;
        auto* body = static_cast<btRigidBody*>(sp->object);
        sp->activeAtStart = body->isActive();
        sp->preStepVelocity = body->getLinearVelocity();
    }
    world->stepSimulation(dt, 0, dt);
    aabbsStale = true;
    WriteBack();
    GatherPairs();
    DispatchEvents();
}

// ------------------------------------------------------------------------------------------ events

Collider* PhysicsWorld::Impl::ColliderOf(const Sim& s, int childIndex) const {
    if (s.kind != SimKind::Body) return s.collider;
    const auto& kids = s.body->_state->shaped;
    if (kids.empty()) return nullptr;
    if (s.compound && childIndex >= 0 && static_cast<std::size_t>(childIndex) < kids.size())
        return kids[childIndex];
    return kids.front();
}

void PhysicsWorld::Impl::GatherPairs() {
    current.clear();
    const int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const Sim* s0 = SimOf(m->getBody0());
        const Sim* s1 = SimOf(m->getBody1());
        const bool trigger = s0->kind == SimKind::Trigger || s1->kind == SimKind::Trigger;
        bool touching = false;
        for (int k = 0; k < n && !touching; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            touching = p.getDistance() <= 0 || (!trigger && p.getAppliedImpulse() > 0);
        }
        if (!touching) continue;
        const btManifoldPoint& p0 = m->getContactPoint(0);
        Collider* c0 = ColliderOf(*s0, p0.m_index0);
        Collider* c1 = ColliderOf(*s1, p0.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        PairRecord r;
        const bool swap = c1->CreationIndex() < c0->CreationIndex();
        Collider* a = swap ? c1 : c0;
        Collider* b = swap ? c0 : c1;
        const Sim* sa = swap ? s1 : s0;
        const Sim* sb = swap ? s0 : s1;
        r.lo = a->CreationIndex();
        r.hi = b->CreationIndex();
        r.a = a;
        r.b = b;
        r.bodyA = sa->kind == SimKind::Body ? sa->body : sa->attachedBody;
        r.bodyB = sb->kind == SimKind::Body ? sb->body : sb->attachedBody;
        r.trigger = trigger;
        r.manifold = m;
        current.push_back(r);
    }
    auto less = [](const PairRecord& x, const PairRecord& y) {
        return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi;
    };
    std::sort(current.begin(), current.end(), less);
    current.erase(
        std::unique(current.begin(), current.end(),
                    [](const PairRecord& x, const PairRecord& y) { return x.lo == y.lo && x.hi == y.hi; }),
        current.end());

    events.clear();
    collisions.clear();
    std::size_t i = 0, j = 0;
    while (i < previous.size() || j < current.size()) {
        if (j == current.size() || (i < previous.size() && less(previous[i], current[j]))) {
            if (previous[i].trigger) events.push_back({EventKind::Exit, previous[i]});
            ++i;
        } else if (i == previous.size() || less(current[j], previous[i])) {
            PairRecord& r = current[j];
            if (r.trigger) {
                events.push_back({EventKind::Enter, r});
            } else {
                // Contacts are read now: callbacks may remove objects, which frees Bullet's manifolds.
                Collision col;
                const Sim* sa = SimOf(r.manifold->getBody0());
                const bool aIsBody0 = ColliderOf(*sa, r.manifold->getContactPoint(0).m_index0) == r.a.Get();
                const Sim* simA = aIsBody0 ? SimOf(r.manifold->getBody0()) : SimOf(r.manifold->getBody1());
                const Sim* simB = aIsBody0 ? SimOf(r.manifold->getBody1()) : SimOf(r.manifold->getBody0());
                const btVector3 va = simA->kind == SimKind::Body ? simA->preStepVelocity : btVector3(0, 0, 0);
                const btVector3 vb = simB->kind == SimKind::Body ? simB->preStepVelocity : btVector3(0, 0, 0);
                col.relativeVelocity = ToGlm(vb - va);
                const int n = std::min(r.manifold->getNumContacts(), Collision::kMaxContacts);
                for (int k = 0; k < n; ++k) {
                    const btManifoldPoint& p = r.manifold->getContactPoint(k);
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
            ++j;
        } else {
            if (current[j].trigger) events.push_back({EventKind::Stay, current[j]});
            ++i;
            ++j;
        }
    }
    for (PairRecord& r : current) r.manifold = nullptr;
    for (Event& e : events) e.pair.manifold = nullptr;
    previous.swap(current);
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
    auto notify = [&](SceneObject& o) {
        Ref<SceneObject> alive(&o);
        const std::size_t count = o.Components().size();
        for (std::size_t i = 0; i < count; ++i) {
            if (!alive || i >= o.Components().size()) return false;
            Component* c = o.Components()[i].get();
            if (!c->IsActiveAndEnabled() || c->IsBeingDestroyed()) continue;
            Collider* otherCollider = other.Get();
            if (!otherCollider) return false;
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
    for (const PairRecord& p : ended) {
        const bool goneIsA = p.a.Get() == &gone;
        Collider* survivor = goneIsA ? p.b.Get() : p.a.Get();
        if (!survivor || survivor->IsBeingDestroyed()) continue;
        Deliver(*survivor, goneIsA ? p.a : p.b, goneIsA ? p.bodyB : p.bodyA, goneIsA ? p.bodyA : p.bodyB,
                EventKind::Exit, nullptr);
    }
}

// ------------------------------------------------------------------------------------------ rays

namespace {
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
        if (s->kind == SimKind::Body && s->compound && r.m_localShapeInfo)
            child = r.m_localShapeInfo->m_triangleIndex;
        Collider* c = impl.ColliderOf(*s, child);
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
    if (!(len > 1e-12f) || !std::isfinite(len) || !(maxDistance >= 0) || !std::isfinite(origin.x) ||
        !std::isfinite(origin.y) || !std::isfinite(origin.z))
        return std::nullopt;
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
    hit.distance = cb.m_closestHitFraction * dist;
    return hit;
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
