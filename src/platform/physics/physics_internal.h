#pragma once
// Bullet-side state of the physics components. Included by this folder's .cpp files only: nothing
// outside physics sees a Bullet type.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/ref.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_allocator.h"
#include "platform/physics/physics_world.h"

namespace mw {
class Collider;
class RigidBody;
class Transform;
}  // namespace mw

namespace mw::physics_detail {

inline btVector3 ToBt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

enum class SimKind : std::uint8_t { Body, Static, Trigger };

struct BodyState;
struct Sim;
inline Sim* SimOf(const btCollisionObject* o) {
    return static_cast<Sim*>(o->getUserPointer());
}

// One Bullet collision object and what it stands for. Bullet's user pointer of the object points here.
struct Sim {
    // What every step reads of each body first, together.
    SimKind kind = SimKind::Static;
    bool activeAtStart = false;           // Body: awake when the step began
    bool bulletKinematic = false;         // moved only by us: kinematic, or frozen on every axis
    std::uint8_t frozenAxes = 0;          // Body: bit i set where Bullet's linear factor is 0 on axis i
    btCollisionObject* object = nullptr;  // a btRigidBody for Body
    btVector3 startVelocity{0, 0, 0};     // Body: its velocity when the step began
    BodyState* bodyState = nullptr;       // Body: its state, which holds this
    Transform* transform = nullptr;       // whose pose drives the object
    std::uint64_t syncedVersion = 0;      // transform version last pushed or written back

    RigidBody* body = nullptr;          // Body: the component
    Collider* collider = nullptr;       // Static, Trigger: the component
    RigidBody* attachedBody = nullptr;  // Trigger: the body it rides on, or null
    int layer = 0;
    bool inWorld = false;
    bool dynamic = false;  // a body that is not kinematic (frozen ones count)
    bool frozenAll = false;
    bool compound = false;  // Body: the shape is a compound, contact indices name children
    float spinLimit = 0;    // Body: its MaxAngularVelocity (0: none)
};

// Groups of the transforms physics watches (Transform::WatchPose): what a step's sync must look at.
enum PoseWatch : int { kWatchColliders = 0, kWatchBodies = 1 };

// What the decisions taken for every broadphase pair every step read of an object, kept in the Bullet
// object's second user index so they need not reach its Sim. Written whenever one of them changes.
// The first user index holds the creation index of the one collider the object's contacts can name
// (a static collider's own, a body's single shape), or -1 where that takes a look (a compound body's
// contacts name its children; no shape; an index past an int), so gathering the step's pairs reads
// the manifolds and their objects only. The third holds the creation index of the body the object
// belongs to (its own, or the one a trigger rides on), -1 for none, -2 past an int.
enum PairStamp : int { kStampLayer = 31, kStampTrigger = 32, kStampDynamic = 64, kStampFrozenAll = 128 };
void StampPairFlags(Sim& s);

// The collider's own shape (scaled), and its place in the world: either its own Static/Trigger object,
// or a child of its body's shape.
struct ColliderState {
    Sim sim;
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    glm::vec3 builtScale{1};
    bool builtForBody = false;
    bool shapeDirty = true;
    bool homeQueued = false;
    bool registered = false;
    bool meshErrorReported = false;
    RigidBody* owner = nullptr;  // the body whose shape holds it (solid colliders only)
    std::uint64_t childVersion = 0;
    btTransform childLocal = btTransform::getIdentity();  // in the body's frame, centre of mass applied
    float volume = 0;
};

// A body's rotation as it was written back: the basis Bullet stepped it to, made a quaternion only
// when the transform's rotation is read (Transform::SetPositionAndDeferredRotation).
struct WrittenRotation final : DeferredRotation {
    btMatrix3x3 basis;
    glm::quat Get() const override {
        btQuaternion q;
        basis.getRotation(q);  // as btTransform::getRotation does
        return ToGlm(q);
    }
};

// The write-back's fields first, beside the Sim.
struct BodyState {
    Sim sim;
    WrittenRotation written;
    glm::vec3 com{0};                 // centre of mass in the object's frame
    btVector3 frozenOrigin{0, 0, 0};  // held coordinates of frozen position axes
    // Some child collider sits on a transform of its own (below the body's), whose version the
    // write-back must note; those on the body's own transform change with it.
    bool childrenElsewhere = false;
    std::unique_ptr<btRigidBody> rigid;
    // The Bullet body of a body out of the world, made again in place when it rejoins: pooled marbles
    // leave and rejoin at every launch.
    std::unique_ptr<btRigidBody> spare;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<Collider*> children;          // solid colliders, creation order
    std::vector<Collider*> shaped;            // those with a shape, in the order of the body shape's children
    btVector3 unitInertia{0.4f, 0.4f, 0.4f};  // per kilogram, in the body frame
    bool shapeDirty = true;
    bool queued = false;
    bool registered = false;
    btEmptyShape empty;
};

}  // namespace mw::physics_detail

namespace mw {

// The module's Bullet world and bookkeeping. Its methods are split by concept: physics_world.cpp (the
// world and its pair decisions), physics_bodies.cpp, physics_shapes.cpp, physics_step.cpp,
// physics_contacts.cpp and physics_queries.cpp.
struct PhysicsWorld::Impl {
    struct Dispatcher;
    struct PairFilter;
    // A side's body as its object's third user index names it (StampPairFlags), or kBodyUnknown.
    static constexpr int kBodyUnknown = -3;
    struct PairRecord {
        std::uint64_t lo = 0, hi = 0;  // creation indices of a and b, a's the lower
        Ref<Collider> a, b;
        Ref<RigidBody> bodyA, bodyB;
        int bodyIndexA = kBodyUnknown, bodyIndexB = kBodyUnknown;  // what bodyA and bodyB were made from
        bool trigger = false;
        int collision = -1;  // index into `collisions` for a solid enter
    };
    // A pair touching this step, before it is compared with the last step's.
    struct Touching {
        std::uint64_t lo = 0, hi = 0;
        const btPersistentManifold* manifold = nullptr;
        int bodyIndexA = kBodyUnknown, bodyIndexB = kBodyUnknown;
        bool trigger = false;
    };
    enum class EventKind : std::uint8_t { Enter, Stay, Exit, CollisionEnter };
    struct Event {
        EventKind kind;
        PairRecord pair;
    };

    Impl(PhysicsWorld& owner, Engine& engine);
    ~Impl();

    // Component registration (enable, disable, destruction).
    void AddBody(RigidBody& rb);
    void RemoveBody(RigidBody& rb);
    void ForgetBody(RigidBody& rb);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c, bool destroying);
    void ForgetCollider(Collider& c);
    void QueueHome(Collider& c);
    void QueueBody(RigidBody& rb);
    // A body out of the world gets its spare Bullet body and room for its colliders.
    void PrepareBody(RigidBody& rb);
    // Re-applies mass, kinematic state, constraints, damping and gravity; re-adds the body when Bullet
    // needs it to.
    void ApplyBodyMode(RigidBody& rb);

    void Sync();
    void Step(float dt);
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                      std::uint32_t layerMask, bool hitTriggers);
    void ApplyGravity(const glm::vec3& g);
    void ApplySleepThresholds(float linear, float angular);
    void SetSpinLimit(RigidBody& rb, float limit);
    bool LayersCollide(int a, int b) const { return (layerMasks[a & 31] >> (b & 31)) & 1u; }

    // Internals.
    // Makes the Bullet world, on creation.
    void FreshWorld();
    // Brings the emptied Bullet world back to how FreshWorld left it, in what decides how it steps.
    void ReuseWorld();
    // Inside a step, after the solver: brings every spin above its body's limit down to the limit.
    void LimitSpins();
    // Inside a step, before Bullet moves anything: each body's activity and velocity into its Sim (and
    // Bullet's saving of the kinematic bodies' poses when asked).
    void ReadStepStart(btScalar timeStep, bool saveKinematic);
    void AddToWorld(physics_detail::Sim& s);
    void RemoveFromWorld(physics_detail::Sim& s);
    void Home(Collider& c);
    void DetachFromBody(Collider& c);
    void RebuildBody(RigidBody& rb);
    bool BuildShape(Collider& c, bool forBody);
    void EnsureOwnObject(Collider& c, physics_detail::SimKind kind, RigidBody* attachedBody);
    void PushPose(physics_detail::Sim& s);
    void WriteBack();
    void GatherPairs();
    // GatherPairs' comparison by sorting both lists, for a step that met a key twice.
    void GatherSorted();
    void Began(const Touching& t);
    void Continued(const Touching& t, const PairRecord& last) {
        if (t.trigger) {
            Stays(t, last);
            return;
        }
        // A contact going on: the last step's record serves (it names the same colliders).
        next.push_back(last);
        next.back().trigger = false;
    }
    void Stays(const Touching& t, const PairRecord& last);
    PairRecord Record(const Touching& t) const;
    // Puts the step's events in the order they go out (eventOrder).
    void SortEvents();
    void DispatchEvents();
    void DispatchExitsNow(Collider& gone);
    // Calls the hooks of `self`'s object and of its body's object; true when it called any (only then
    // may something have been destroyed). `other` is alive on entry, or null.
    bool Deliver(Collider& self, Collider* other, const Ref<RigidBody>& selfBody,
                 const Ref<RigidBody>& otherBody, EventKind kind, const Collision* collision);
    Collider* ColliderOf(const physics_detail::Sim& s, int childIndex) const;

    btTransform ColliderWorldPose(Collider& c) const;

    PhysicsWorld& owner;
    Engine& engine;
    physics_detail::NodeArena nodes;  // outlives the broadphase below, whose tree it holds
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<Dispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<PairFilter> filter;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::uint32_t layerMasks[32];

    std::vector<physics_detail::Sim*> sims;      // objects in the Bullet world, in the order they joined
    std::vector<physics_detail::Sim*> bodySims;  // the bodies among them, in the same order
    struct BodyPart {
        Collider* collider;
        btTransform local;  // in the object's frame, before the centre-of-mass shift
        float volume;
    };
    std::vector<BodyPart> partScratch;  // RebuildBody's, kept between calls
    std::vector<RigidBody*> bodies;     // registered, enable order
    std::vector<Collider*> colliders;   // registered, enable order
    std::vector<Collider*> homeQueue;
    std::vector<RigidBody*> bodyQueue;
    // The touching pairs by key, kept from step to step: each slot holds the last step that met its
    // key and where the key's record sits in the list of that step. Open addressing over a power of
    // two of slots; a slot is free unless it holds the table's generation, so emptying it writes
    // nothing. Keys no longer met keep their slots until the table is made again, when it fills.
    struct PairTable {
        struct Slot {
            std::uint64_t lo = 0, hi = 0;
            std::uint32_t generation = 0;
            std::uint32_t stamp = 0;  // the step (GatherPairs' stepStamp) that last met the key
            int index = -1;
        };
        std::vector<Slot> slots;
        std::size_t mask = 0;
        std::size_t used = 0;
        std::uint32_t generation = 0;
        // Empty, with room for `count` keys.
        void Reset(std::size_t count);
        // Whether `more` keys could not all join without the table getting over half full.
        bool Full(std::size_t more) const { return 2 * (used + more) > mask + 1; }
        // The key's slot, claimed (stamp 0) when the key has none. Never fails when not Full.
        Slot& Claim(std::uint64_t lo, std::uint64_t hi);
    };
    template <class X, class Y>
    static bool PairLess(const X& x, const Y& y) {
        return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi;
    }

    // The last step's touching pairs, one a key, in no order. The Refs are filled for trigger pairs
    // and for contacts since their enter: a contact going on needs only its key.
    std::vector<PairRecord> previous, next;
    PairTable pairs;
    std::uint32_t stepStamp = 1;
    bool previousIndexStale = true;           // `previous` changed outside a step: `pairs` is made again
    std::vector<std::uint32_t> previousSeen;  // a trigger pair of `previous` met again: this step's stamp
    std::size_t previousTriggers = 0, nextTriggers = 0;  // trigger pairs in `previous`, `next`
    std::vector<Touching> current;
    std::vector<Event> events;
    std::vector<std::uint32_t> eventOrder;  // `events` by the colliders' creation order
    std::vector<Collision> collisions;
    bool stepStartRead = false;  // ReadStepStart ran in this step
    // The Bullet bodies in the order of Bullet's object array, made again after an object joins or
    // leaves the world.
    const std::vector<btCollisionObject*>& BodiesInWorldOrder();
    std::vector<btCollisionObject*> worldOrder;
    bool worldOrderStale = true;
    std::uint64_t seenDestroyVersion = 0;  // the engine's, when Sync last looked for the destroyed
    std::uint64_t seenLayerVersion = 0;
    std::uint64_t seenWatched[2] = {
        0, 0};            // the engine's WatchedPoseVersion of each PoseWatch, as last looked at
    int spinLimited = 0;  // bodies in the world with a spin limit
    bool aabbsStale = false;
    bool worldUsed = false;  // an object joined the Bullet world since it was made or reused
    bool nodesOutReported = false;
};

}  // namespace mw
