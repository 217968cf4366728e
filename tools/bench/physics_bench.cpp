// The engine's physics step against raw Bullet stepping the same bodies, in the same run.
//
// The board: 60 marbles locked on z = 0 falling through 196 pegs between four walls (200 static
// colliders), past 20 trigger zones; a marble that leaves the bottom is put back at the top, so the
// flow never settles. The engine side is a real mw::Engine ticking one physics step per frame (hooks,
// transform sync, write-back and trigger events included); the raw side is one Bullet world built the
// same way and stepped directly, with no transforms and no events.
//
// BM_EngineStep and BM_RawBulletStep time each side alone; BM_EngineVersusRaw interleaves them and
// reports ratio = engine time / raw time, and allocations per step on each side (operator new and
// Bullet's allocator are both counted, after a warm-up).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

// ---------------------------------------------------------------- allocation counting

#include "allocation_counter.h"

namespace {

void* CountedBulletAlloc(std::size_t n) {
    bench::CountAllocation();
    return std::malloc(n);
}
void BulletFree(void* p) {
    std::free(p);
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
    glm::vec3 size;
    float rollDegrees;
};

std::vector<BoxSpec> Pegs() {
    std::vector<BoxSpec> out;
    for (int r = 0; r < kPegRows; ++r)
        for (int c = 0; c < kPegColumns; ++c)
            out.push_back({{-kWidth / 2 + 0.8f + c * 1.05f + (r % 2) * 0.5f, 1.5f + r * 1.8f, 0},
                           {0.35f, 0.35f, 1},
                           45});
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
            o.AddComponent<mw::BoxCollider>().SetSize(b.size);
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
    void Step() { engine->Tick(kDt); }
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

btTransform Pose(const glm::vec3& p, float rollDegrees) {
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(p.x, p.y, p.z));
    t.setRotation(btQuaternion(btVector3(0, 0, 1), glm::radians(rollDegrees)));
    return t;
}

// The same bodies in one Bullet world, configured as the engine configures its own.
struct RawBoard {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btSphereShape sphere{kRadius};
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> marbles;
    std::vector<int> laps;

    RawBoard() {
        gCalculateCombinedFrictionCallback = &Mean;
        gCalculateCombinedRestitutionCallback = &MeanRestitution;
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        auto addBox = [&](const BoxSpec& b, bool trigger) {
            const glm::vec3 half = b.size * 0.5f;
            boxes.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
            boxes.back()->setMargin(
                std::min(boxes.back()->getMargin(), std::min({half.x, half.y, half.z}) * 0.5f));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(boxes.back().get());
            o->setWorldTransform(Pose(b.position, b.rollDegrees));
            o->setFriction(0.6f);
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                 (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
            world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            o->forceActivationState(ISLAND_SLEEPING);
            statics.push_back(std::move(o));
        };
        for (const BoxSpec& b : Pegs()) addBox(b, false);
        for (const BoxSpec& b : Zones()) addBox(b, true);
        btVector3 inertia;
        sphere.calculateLocalInertia(1, inertia);
        for (int i = 0; i < kMarbles; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &sphere, inertia);
            auto rb = std::make_unique<btRigidBody>(info);
            const glm::vec3 p = StartOf(i, 0);
            rb->setWorldTransform(Pose(p, 0));
            rb->setInterpolationWorldTransform(rb->getWorldTransform());
            rb->setLinearFactor(btVector3(1, 1, 0));
            rb->setSleepingThresholds(0.05f, 0.1f);
            rb->setDamping(0, 1 - std::exp(-0.05f));
            rb->setFriction(0.6f);
            rb->setRestitution(0.3f);
            world.addRigidBody(rb.get());
            marbles.push_back(std::move(rb));
            laps.push_back(0);
        }
    }
    ~RawBoard() {
        for (auto& m : marbles) world.removeRigidBody(m.get());
        for (auto& s : statics) world.removeCollisionObject(s.get());
    }
    void Step() {
        for (std::size_t i = 0; i < marbles.size(); ++i) {
            btRigidBody& rb = *marbles[i];
            const btVector3& p = rb.getWorldTransform().getOrigin();
            if (p.y() > kBottom && p.x() > -kWidth && p.x() < kWidth) continue;
            const btTransform t = Pose(StartOf(static_cast<int>(i), ++laps[i]), 0);
            rb.setWorldTransform(t);
            rb.setInterpolationWorldTransform(t);
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.activate(true);
        }
        world.stepSimulation(kDt, 0, kDt);
    }
};

constexpr int kWarmUp = 600;

void Quiet() {
    mw::Log::SetConsoleEnabled(false);
    btAlignedAllocSetCustom(&CountedBulletAlloc, &BulletFree);
}

void BM_EngineStep(benchmark::State& state) {
    Quiet();
    EngineBoard board;
    for (int i = 0; i < kWarmUp; ++i) board.Step();
    for (auto _ : state) board.Step();
}
BENCHMARK(BM_EngineStep)->Unit(benchmark::kMicrosecond);

void BM_RawBulletStep(benchmark::State& state) {
    Quiet();
    RawBoard board;
    for (int i = 0; i < kWarmUp; ++i) board.Step();
    for (auto _ : state) board.Step();
}
BENCHMARK(BM_RawBulletStep)->Unit(benchmark::kMicrosecond);

void BM_EngineVersusRaw(benchmark::State& state) {
    Quiet();
    EngineBoard engineBoard;
    RawBoard rawBoard;
    for (int i = 0; i < kWarmUp; ++i) {
        engineBoard.Step();
        rawBoard.Step();
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{}, rawTime{};
    std::size_t engineAllocs = 0, rawAllocs = 0;
    std::int64_t steps = 0;
    const int eventsBefore = engineBoard.ZoneEvents();
    for (auto _ : state) {
        long long before = bench::Allocations();
        auto t0 = Clock::now();
        engineBoard.Step();
        auto t1 = Clock::now();
        engineAllocs += bench::Allocations() - before;
        before = bench::Allocations();
        rawBoard.Step();
        auto t2 = Clock::now();
        rawAllocs += bench::Allocations() - before;
        engineTime += t1 - t0;
        rawTime += t2 - t1;
        ++steps;
    }
    const double e = std::chrono::duration<double, std::micro>(engineTime).count() / steps;
    const double r = std::chrono::duration<double, std::micro>(rawTime).count() / steps;
    state.counters["engine_us"] = e;
    state.counters["raw_us"] = r;
    state.counters["ratio"] = e / r;
    state.counters["engine_allocs_per_step"] = static_cast<double>(engineAllocs) / steps;
    state.counters["raw_allocs_per_step"] = static_cast<double>(rawAllocs) / steps;
    // Sanity: the flow is moving and zones are reporting.
    state.counters["zone_events_per_step"] =
        static_cast<double>(engineBoard.ZoneEvents() - eventsBefore) / steps;
    state.counters["awake_marbles"] = engineBoard.Awake();
}
BENCHMARK(BM_EngineVersusRaw)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
