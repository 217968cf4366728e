// A marble's collision sparks in steady play: one burst every quarter second, played out and made
// again, with the scene's pool (range 1) and without it (range 0, a fresh copy each time).
// Reports allocations per burst after a warm-up.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "framework/pooling/pooling_manager.h"
#include "game/game_registry.h"
#include "platform/app/application.h"
#include "platform/core/asset_database.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/rigid_body.h"
#include "puzzle/marbles/marble.h"

namespace {

using namespace mw;

void BM_MarbleSparks(benchmark::State& state) {
    static const bool registered = [] {
        Log::SetConsoleEnabled(false);
        RegisterEngineTypesAndCommands();
        game::RegisterAll();
        return true;
    }();
    (void)registered;
    Engine engine(MW_ASSET_ROOT);
    engine.CreateScene("Bench");
    if (state.range(0) >= 1) engine.CreateObject("Pools").AddComponent<BaseTemplate::PoolingManager>();
    SceneObject* o = engine.Instantiate(*engine.Assets().LoadPrefab("prefabs/marble_blue"));
    Marble* marble = o ? o->GetComponent<Marble>() : nullptr;
    if (!marble) {
        state.SkipWithError("no marble");
        return;
    }
    if (auto* rb = o->GetComponent<RigidBody>()) rb->SetKinematic(true);  // it stays put
    auto burst = [&] {
        if (state.range(0) != 2) marble->SpawnParticle({0, 0, 0}, 1);
        for (int i = 0; i < 15; ++i) engine.Tick(1.0 / 60);
    };
    for (int i = 0; i < 20; ++i) burst();
    long long allocations = 0, spawning = 0;
    for (auto _ : state) {
        const long long before = bench::Allocations();
        if (state.range(0) != 2) marble->SpawnParticle({0, 0, 0}, 1);
        spawning += bench::Allocations() - before;
        for (int i = 0; i < 15; ++i) engine.Tick(1.0 / 60);
        allocations += bench::Allocations() - before;
    }
    state.counters["allocs_per_burst"] = static_cast<double>(allocations) / state.iterations();
    state.counters["allocs_spawning"] = static_cast<double>(spawning) / state.iterations();
}
BENCHMARK(BM_MarbleSparks)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
