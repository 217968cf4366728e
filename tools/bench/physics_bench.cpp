// The engine's physics step against raw Bullet stepping the same bodies, in the same run.
//
// The board: 60 marbles locked on z = 0 falling through 196 pegs (square posts, and every third row
// round ones: capsules along z) between four walls (200 static colliders), past 20 trigger zones; a
// marble that leaves the bottom is put back at the top, so the flow never settles. The engine side is
// a real mw::Engine ticking one physics step per frame (hooks, transform sync, write-back and trigger
// events included); the raw side is one Bullet world built the same way and stepped directly, with no
// transforms and no events.
//
// Each benchmark takes the contact path as its argument: 1 the direct sphere contacts (the game's
// default), the raw world registering the same algorithms with its dispatcher; 0 Bullet's general
// path on both sides. Both worlds are built by the same Bullet calls in the same order and use the
// game's Bullet allocator, so they step to the same poses (engine_pose_hash and raw_pose_hash say
// so) and the ratio is what the engine adds. BM_EngineStep and BM_RawBulletStep time each side
// alone; BM_EngineVersusRaw interleaves them and reports ratio = engine time / raw time, and heap
// allocations per step on each side (operator new and what Bullet's pools take from the heap, after
// a warm-up), and prints them as `name=value` lines. physics_bench.sh gives the same ratios in
// callgrind's instructions.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_allocator.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_contacts.h"

// ---------------------------------------------------------------- allocation counting

#include "allocation_counter.h"

namespace {

// Heap allocations: operator new, and what the game's pooled Bullet allocator takes from the heap
// (both sides use it, as the game does).
long long HeapAllocations() {
    return bench::Allocations() + static_cast<long long>(mw::physics_detail::BulletPool().heapTaken);
}

// ---------------------------------------------------------------- the board, shared by both sides

constexpr int kMarbles = 60;
constexpr int kPegRows = 14;
constexpr int kPegColumns = 14;
constexpr int kZones = 20;
constexpr float kRadius = 0.25f;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kWidth = 16;
constexpr float kTop = 30;
constexpr float kBottom = -2;

struct BoxSpec {
    glm::vec3 position;
    glm::vec3 size;  // a capsule's: its diameter in x and y, its length along z
    float rollDegrees;
    bool capsule = false;
};

std::vector<BoxSpec> Pegs() {
    std::vector<BoxSpec> out;
    for (int r = 0; r < kPegRows; ++r)
        for (int c = 0; c < kPegColumns; ++c)
            out.push_back({{-kWidth / 2 + 0.8f + c * 1.05f + (r % 2) * 0.5f, 1.5f + r * 1.8f, 0},
                           {0.35f, 0.35f, 1},
                           45,
                           r % 3 == 1});
    out.push_back({{-kWidth / 2 - 0.5f, kTop / 2, 0}, {1, kTop + 4, 2}, 0});
    out.push_back({{kWidth / 2 + 0.5f, kTop / 2, 0}, {1, kTop + 4, 2}, 0});
    out.push_back({{-kWidth / 2 + 1.5f, kTop - 1, 0}, {3, 0.3f, 2}, -20});
    out.push_back({{kWidth / 2 - 1.5f, kTop - 1, 0}, {3, 0.3f, 2}, 20});
    return out;
}

std::vector<BoxSpec> Zones() {
    std::vector<BoxSpec> out;
    for (int i = 0; i < kZones; ++i)
        out.push_back({{-kWidth / 2 + 1.5f + (i % 5) * 3.2f, 2.4f + (i / 5) * 6.3f, 0}, {1.2f, 0.8f, 1}, 0});
    return out;
}

glm::vec3 StartOf(int i, int lap) {
    const float x = -kWidth / 2 + 1.2f + ((i * 7 + lap * 3) % 24) * 0.58f;
    return {x, kTop - 2.5f + (i % 3) * 0.6f, 0};
}

// ---------------------------------------------------------------- engine side

// Puts marbles that left the board back at the top; runs in the components' physics step, as game
// code would.
class Recycler : public mw::Component {
    MW_COMPONENT(Recycler, mw::Component)
  public:
    std::vector<mw::RigidBody*> marbles;
    std::vector<int> laps;
    void OnPhysicsStep() override {
        for (std::size_t i = 0; i < marbles.size(); ++i) {
            mw::Transform& t = marbles[i]->GetTransform();
            const glm::vec3 p = t.Position();
            if (p.y > kBottom && p.x > -kWidth && p.x < kWidth) continue;
            t.SetPosition(StartOf(static_cast<int>(i), ++laps[i]));
            marbles[i]->SetVelocity({0, 0, 0});
        }
    }
};

// A zone that counts what passes, so event dispatch reaches game code.
class ZoneCounter : public mw::Component {
    MW_COMPONENT(ZoneCounter, mw::Component)
  public:
    int enters = 0, stays = 0, exits = 0;
    void OnTriggerEnter(mw::Collider&) override { ++enters; }
    void OnTriggerStay(mw::Collider&) override { ++stays; }
    void OnTriggerExit(mw::Collider&) override { ++exits; }
};

struct EngineBoard {
    std::unique_ptr<mw::Engine> engine = std::make_unique<mw::Engine>();
    std::vector<ZoneCounter*> zones;
    std::vector<mw::RigidBody*> bodies;

    EngineBoard() {
        engine->GetClocks().fixedDelta = kDt;
        // The marbles' own sleep thresholds, as the raw Bullet board below uses.
        engine->GetModule<mw::PhysicsWorld>().SetSleepThresholds(0.05f, 0.1f);
        engine->CreateScene("Board");
        int n = 0;
        for (const BoxSpec& b : Pegs()) {
            mw::SceneObject& o = engine->CreateObject("Peg" + std::to_string(n++));
            o.GetTransform().SetPosition(b.position);
            o.GetTransform().SetEulerAngles({0, 0, b.rollDegrees});
            if (b.capsule) {
                auto& capsule = o.AddComponent<mw::CapsuleCollider>();
                capsule.SetDirection(2);
                capsule.SetRadius(b.size.x * 0.5f);
                capsule.SetHeight(b.size.z);
            } else {
                o.AddComponent<mw::BoxCollider>().SetSize(b.size);
            }
        }
        n = 0;
        for (const BoxSpec& b : Zones()) {
            mw::SceneObject& o = engine->CreateObject("Zone" + std::to_string(n++));
            o.GetTransform().SetPosition(b.position);
            auto& box = o.AddComponent<mw::BoxCollider>();
            box.SetSize(b.size);
            box.SetTrigger(true);
            zones.push_back(&o.AddComponent<ZoneCounter>());
        }
        auto& recycler = engine->CreateObject("Recycler").AddComponent<Recycler>();
        for (int i = 0; i < kMarbles; ++i) {
            mw::SceneObject& o = engine->CreateObject("Marble" + std::to_string(i));
            o.GetTransform().SetPosition(StartOf(i, 0));
            auto& rb = o.AddComponent<mw::RigidBody>();
            rb.SetConstraints(mw::RigidbodyConstraints::FreezePositionZ);
            auto& sphere = o.AddComponent<mw::SphereCollider>();
            sphere.SetRadius(kRadius);
            sphere.SetBounciness(0.3f);
            recycler.marbles.push_back(&rb);
            bodies.push_back(&rb);
            recycler.laps.push_back(0);
        }
    }
    [[gnu::noinline]] void Step() { engine->Tick(kDt); }
    // The warm-up's steps, apart so that an instruction count of Step sees only the measured ones.
    [[gnu::noinline]] void WarmUp(int steps) {
        for (int i = 0; i < steps; ++i) engine->Tick(kDt);
    }
    int ZoneEvents() const {
        int n = 0;
        for (const ZoneCounter* z : zones) n += z->enters + z->stays + z->exits;
        return n;
    }
    int Awake() const {
        int n = 0;
        for (const mw::RigidBody* rb : bodies) n += !rb->IsSleeping();
        return n;
    }
};

// ---------------------------------------------------------------- raw Bullet side

btScalar Mean(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar MeanRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

btVector3 Bt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}

// A pose as the engine hands it to Bullet: the transform's rotation (its Euler angles made a
// quaternion and normalised) and its position.
btTransform Pose(const glm::vec3& p, float rollDegrees) {
    const glm::quat q = glm::normalize(mw::Transform::EulerToQuat({0, 0, rollDegrees}));
    const glm::vec3 origin = (p + glm::vec3(0.0f)) + q * glm::vec3(0.0f);
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(origin));
}

bool IsTrigger(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// Trigger zones report stays while a marble sleeps in them, so their pairs are computed every step,
// as the engine computes its own.
struct RawDispatcher : btCollisionDispatcher {
    explicit RawDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
        setNearCallback(&Near);
    }
    static void Near(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!IsTrigger(o0) && !IsTrigger(o1)) {
            btCollisionDispatcher::defaultNearCallback(pair, d, info);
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
    bool needsCollision(const btCollisionObject* o0, const btCollisionObject* o1) override {
        return IsTrigger(o0) || IsTrigger(o1) || btCollisionDispatcher::needsCollision(o0, o1);
    }
};

btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo sizes;
    sizes.m_defaultMaxPersistentManifoldPoolSize = 1024;
    sizes.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return sizes;
}

// The same bodies in one Bullet world, configured as the engine configures its own and built by the
// same calls in the same order (bodies first with no shape, then the static shapes, then each body
// taken out and put back with its sphere): the order in which objects join decides Bullet's.
// Bullet's tree rebalances by comparing its nodes' addresses, so where a world's nodes lie decides the
// order in which it meets its pairs: like the engine's world, this one takes its nodes from an arena
// of its own, and the two boards step alike.
struct RawBoard {
    mw::physics_detail::NodeArena nodes;
    btDefaultCollisionConfiguration config{PoolSizes()};
    RawDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btEmptyShape empty;
    btSphereShape sphere{kRadius};
    std::vector<std::unique_ptr<btConvexInternalShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> marbles;
    std::vector<int> laps;

    explicit RawBoard(bool sphereContacts) {
        const mw::physics_detail::NodeArena::Scope scope(nodes);
        if (sphereContacts) mw::RegisterSphereContacts(dispatcher);
        gCalculateCombinedFrictionCallback = &Mean;
        gCalculateCombinedRestitutionCallback = &MeanRestitution;
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        btVector3 inertia;
        sphere.calculateLocalInertia(1, inertia);
        for (int i = 0; i < kMarbles; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &empty, btVector3(0, 0, 0));
            auto rb = std::make_unique<btRigidBody>(info);
            rb->setSleepingThresholds(0.05f, 0.1f);
            const btTransform pose = Pose(StartOf(i, 0), 0);
            rb->setWorldTransform(pose);
            rb->setInterpolationWorldTransform(pose);
            rb->setMassProps(1, inertia);
            rb->setLinearFactor(btVector3(1, 1, 0));
            rb->updateInertiaTensor();
            rb->setDamping(0, 1 - std::exp(-0.05f));
            rb->setFriction(0.6f);
            rb->setRestitution(0.3f);
            world.addRigidBody(rb.get());
            marbles.push_back(std::move(rb));
            laps.push_back(0);
        }
        auto addStatic = [&](const BoxSpec& b, bool trigger) {
            const glm::vec3 half = b.size * 0.5f;
            if (b.capsule) {
                shapes.push_back(std::make_unique<btCapsuleShapeZ>(half.x, b.size.z - 2 * half.x));
            } else {
                shapes.push_back(std::make_unique<btBoxShape>(Bt(half)));
                shapes.back()->setMargin(
                    std::min(shapes.back()->getMargin(), std::min({half.x, half.y, half.z}) * 0.5f));
            }
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            o->setWorldTransform(Pose(b.position, b.rollDegrees));
            o->setFriction(0.6f);
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                 (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
            world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            o->forceActivationState(ISLAND_SLEEPING);
            statics.push_back(std::move(o));
        };
        for (const BoxSpec& b : Pegs()) addStatic(b, false);
        for (const BoxSpec& b : Zones()) addStatic(b, true);
        for (auto& rb : marbles) {
            world.removeRigidBody(rb.get());
            rb->setCollisionShape(&sphere);
            world.addRigidBody(rb.get());
        }
    }
    ~RawBoard() {
        const mw::physics_detail::NodeArena::Scope scope(nodes);
        for (auto& m : marbles) world.removeRigidBody(m.get());
        for (auto& s : statics) world.removeCollisionObject(s.get());
    }
    RawBoard(const RawBoard&) = delete;
    RawBoard& operator=(const RawBoard&) = delete;
    [[gnu::noinline]] void Step() {
        const mw::physics_detail::NodeArena::Scope scope(nodes);
        Advance();
    }
    [[gnu::noinline]] void WarmUp(int steps) {
        const mw::physics_detail::NodeArena::Scope scope(nodes);
        for (int i = 0; i < steps; ++i) Advance();
    }
    void Advance() {
        for (std::size_t i = 0; i < marbles.size(); ++i) {
            btRigidBody& rb = *marbles[i];
            const btVector3& p = rb.getWorldTransform().getOrigin();
            if (p.y() > kBottom && p.x() > -kWidth && p.x() < kWidth) continue;
            // The marble keeps its turn, as a transform moved by game code keeps its rotation.
            const btQuaternion turn = rb.getWorldTransform().getRotation();
            const glm::quat q = glm::normalize(glm::quat(turn.w(), turn.x(), turn.y(), turn.z()));
            const btTransform t(btQuaternion(q.x, q.y, q.z, q.w),
                                Bt(StartOf(static_cast<int>(i), ++laps[i])));
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setWorldTransform(t);
            rb.setInterpolationWorldTransform(t);
            rb.activate(true);
            world.updateSingleAabb(&rb);
        }
        world.stepSimulation(kDt, 0, kDt);
    }
};

constexpr int kWarmUp = 600;

void Quiet() {
    mw::Log::SetConsoleEnabled(false);
}

// The contact path a benchmark's argument names, for the worlds made while it lives.
struct ContactPath {
    explicit ContactPath(const benchmark::State& state) : on(state.range(0) != 0) {
        mw::PhysicsWorld::SetSphereContacts(on);
    }
    ~ContactPath() { mw::PhysicsWorld::SetSphereContacts(was); }
    ContactPath(const ContactPath&) = delete;
    ContactPath& operator=(const ContactPath&) = delete;
    const char* Name() const { return on ? "sphere_contacts" : "general"; }
    bool was = mw::PhysicsWorld::SphereContacts();
    bool on;
};

// FNV-1a over the engine side's marble poses as the transforms hold them: the same build and path
// give the same value, so a change meant to keep results to the bit can be checked on this board.
struct PoseHasher {
    std::uint64_t h = 14695981039346656037ull;
    void Add(const glm::vec3& p, const glm::quat& q) {
        const float values[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
        const auto* bytes = reinterpret_cast<const unsigned char*>(values);
        for (std::size_t i = 0; i < sizeof values; ++i) {
            h ^= bytes[i];
            h *= 1099511628211ull;
        }
    }
};
std::uint64_t PoseHash(const EngineBoard& board) {
    PoseHasher hash;
    for (const mw::RigidBody* rb : board.bodies)
        hash.Add(rb->GetTransform().Position(), rb->GetTransform().Rotation());
    return hash.h;
}
// The same for the raw side, as the engine would write its poses back.
std::uint64_t PoseHash(const RawBoard& board) {
    PoseHasher hash;
    for (const auto& rb : board.marbles) {
        const btTransform& t = rb->getWorldTransform();
        const btQuaternion q = t.getRotation();
        hash.Add(glm::vec3(t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()),
                 glm::normalize(glm::quat(q.w(), q.x(), q.y(), q.z())));
    }
    return hash.h;
}

void BM_EngineStep(benchmark::State& state) {
    Quiet();
    const ContactPath path(state);
    EngineBoard board;
    board.WarmUp(kWarmUp);
    for (auto _ : state) board.Step();
}
BENCHMARK(BM_EngineStep)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_RawBulletStep(benchmark::State& state) {
    Quiet();
    const ContactPath path(state);
    RawBoard board(path.on);
    board.WarmUp(kWarmUp);
    for (auto _ : state) board.Step();
}
BENCHMARK(BM_RawBulletStep)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_EngineVersusRaw(benchmark::State& state) {
    Quiet();
    const ContactPath path(state);
    EngineBoard engineBoard;
    RawBoard rawBoard(path.on);
    engineBoard.WarmUp(kWarmUp);
    rawBoard.WarmUp(kWarmUp);
    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{}, rawTime{};
    std::size_t engineAllocs = 0, rawAllocs = 0;
    std::int64_t steps = 0;
    const int eventsBefore = engineBoard.ZoneEvents();
    for (auto _ : state) {
        // Each side goes first every other step: the one that follows the other runs faster (by a
        // fifth on this board), so a fixed order would be counted as the engine's cost or saving.
        const bool engineFirst = steps % 2 == 0;
        for (int side = 0; side < 2; ++side) {
            const bool engine = (side == 0) == engineFirst;
            const long long before = HeapAllocations();
            const auto t0 = Clock::now();
            if (engine)
                engineBoard.Step();
            else
                rawBoard.Step();
            const auto t1 = Clock::now();
            (engine ? engineTime : rawTime) += t1 - t0;
            (engine ? engineAllocs : rawAllocs) += HeapAllocations() - before;
        }
        ++steps;
    }
    const double e = std::chrono::duration<double, std::micro>(engineTime).count() / steps;
    const double r = std::chrono::duration<double, std::micro>(rawTime).count() / steps;
    const double engineAllocsPerStep = static_cast<double>(engineAllocs) / steps;
    const double zoneEvents = static_cast<double>(engineBoard.ZoneEvents() - eventsBefore) / steps;
    state.counters["engine_us"] = e;
    state.counters["raw_us"] = r;
    state.counters["ratio"] = e / r;
    state.counters["engine_allocs_per_step"] = engineAllocsPerStep;
    state.counters["raw_allocs_per_step"] = static_cast<double>(rawAllocs) / steps;
    // Sanity: the flow is moving and zones are reporting.
    state.counters["zone_events_per_step"] = zoneEvents;
    state.counters["awake_marbles"] = engineBoard.Awake();
    const char* n = path.Name();
    std::printf("engine_us_%s=%.2f\n", n, e);
    std::printf("raw_us_%s=%.2f\n", n, r);
    std::printf("ratio_%s=%.4f\n", n, e / r);
    std::printf("engine_allocs_per_step_%s=%.3f\n", n, engineAllocsPerStep);
    std::printf("zone_events_per_step_%s=%.2f\n", n, zoneEvents);
    std::printf("awake_marbles_%s=%d\n", n, engineBoard.Awake());
    std::printf("engine_pose_hash_%s=%016llx\n", n, static_cast<unsigned long long>(PoseHash(engineBoard)));
    std::printf("raw_pose_hash_%s=%016llx\n", n, static_cast<unsigned long long>(PoseHash(rawBoard)));
}
BENCHMARK(BM_EngineVersusRaw)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
