// The busiest shipped level: its scene load, and its solution simulated headless from the first
// press to the win, as game seconds per wall second of play alone; the load (with the menu before
// play) and the teardown are timed apart. Prints one `name=value` line a figure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "game/game_registry.h"
#include "game/level_checker.h"
#include "platform/app/application.h"
#include "platform/core/asset_database.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/services.h"
#include "shipped_levels.h"

// Under callgrind with --collect-atstart=no, only play (first press to win) is counted.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MW_PLAY_PROFILE_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define MW_PLAY_PROFILE_TOGGLE() ((void)0)
#endif

namespace {

using namespace mw;

using bench::Assets;
using bench::BusiestLevel;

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
    using Clock = std::chrono::steady_clock;
    const std::string& scene = BusiestLevel();
    double game = 0, play = 0, load = 0, teardown = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Clock::time_point started, ended;
        auto engine = std::make_unique<Engine>(Assets());
        engine->LoadBuildOrder();
        engine->GetModule<Services>().Init({});
        game::PlayLimits limits;
        limits.playStarted = [&] {
            MW_PLAY_PROFILE_TOGGLE();
            started = Clock::now();
        };
        limits.playEnded = [&] {
            ended = Clock::now();
            MW_PLAY_PROFILE_TOGGLE();
        };
        const game::LevelRun run = game::PlayLevelIn(*engine, scene, nullptr, limits);
        engine.reset();
        const auto t2 = Clock::now();
        if (!run.won) state.SkipWithError(("not won: " + run.problem).c_str());
        game += run.gameSeconds;
        play += std::chrono::duration<double>(ended - started).count();
        // The load is the scene load and the menu before the first press.
        load += std::chrono::duration<double>(started - t0).count();
        // The teardown is the scene's end, the report and the engine's destruction.
        teardown += std::chrono::duration<double>(t2 - ended).count();
        ++runs;
    }
    const double perPlay = play > 0 ? game / play : 0;
    state.counters["play_game_s_per_wall_s"] = perPlay;
    state.SetLabel(scene);
    std::printf("level_bench_level=%s\n", scene.c_str());
    std::printf("play_game_s_per_wall_s=%.1f\n", perPlay);
    std::printf("play_wall_ms=%.2f\n", 1000 * play / runs);
    std::printf("load_and_menu_wall_ms=%.2f\n", 1000 * load / runs);
    std::printf("teardown_wall_ms=%.2f\n", 1000 * teardown / runs);
}
BENCHMARK(BM_SimulateBusiestLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
