// The busiest shipped level: its scene load, and its solution simulated headless from the first
// press to the win, as game seconds per wall second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "game/game_registry.h"
#include "game/level_checker.h"
#include "platform/app/application.h"
#include "platform/core/asset_database.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/services.h"

namespace {

using namespace mw;

const std::string& Assets() {
    static const std::string root = MW_ASSET_ROOT;
    return root;
}

void RegisterOnce() {
    static bool done = [] {
        Log::SetConsoleEnabled(false);
        RegisterEngineTypesAndCommands();
        game::RegisterAll();
        return true;
    }();
    (void)done;
}

// The pipeline level with the most objects.
const std::string& BusiestLevel() {
    static const std::string busiest = [] {
        RegisterOnce();
        std::string best;
        std::size_t most = 0;
        for (const std::string& scene : game::PipelineScenes(Assets())) {
            Engine engine(Assets());
            engine.GetModule<Services>().Init({});
            engine.LoadScene(scene);
            engine.Tick(1.0 / 60);
            std::size_t count = 0;
            if (Scene* s = engine.ActiveScene()) count = s->ObjectCount();
            if (count > most) most = count, best = scene;
        }
        return best;
    }();
    return busiest;
}

void BM_LoadBusiestLevel(benchmark::State& state) {
    const std::string& scene = BusiestLevel();
    Engine engine(Assets());
    engine.GetModule<Services>().Init({});
    for (auto _ : state) {
        engine.LoadScene(scene);
        engine.Tick(1.0 / 60);  // the load happens at the start of this frame
    }
    state.SetLabel(scene);
}
BENCHMARK(BM_LoadBusiestLevel)->Unit(benchmark::kMillisecond);

void BM_SimulateBusiestLevel(benchmark::State& state) {
    const std::string& scene = BusiestLevel();
    double game = 0, wall = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const game::LevelRun run = game::PlayLevel(Assets(), scene, nullptr);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        game += run.gameSeconds;
        if (!run.won) state.SkipWithError(("not won: " + run.problem).c_str());
    }
    state.counters["game_s_per_wall_s"] = wall > 0 ? game / wall : 0;
    state.SetLabel(scene);
}
BENCHMARK(BM_SimulateBusiestLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
