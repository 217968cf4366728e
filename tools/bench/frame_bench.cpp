// Heap allocations a frame on the busiest shipped level, headless: on the menu, in play before any
// press, all through its solution (and the quiet frames of it, a second or more after a press), and
// idling once won. Steady frames should allocate nothing: the figures say where they still do.
// Prints one `name=value` line a figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "allocation_counter.h"
#include "framework/state/game_state.h"
#include "framework/state/global_state_manager.h"
#include "game/game_registry.h"
#include "game/level_checker.h"
#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/services.h"
#include "shipped_levels.h"

namespace {

using namespace mw;

constexpr double kFrame = 1.0 / 60;
constexpr int kWarmFrames = 120;
constexpr int kCountedFrames = 300;
// Frames after a press before a frame of play counts as quiet (the launch and its tweens are over).
constexpr int kQuietAfter = 60;

using bench::Assets;
using bench::BusiestLevel;

// Mean allocations a frame over `frames` frames, after `warm` frames that do not count.
double Idle(Engine& engine, int warm, int frames) {
    for (int i = 0; i < warm; ++i) engine.Tick(kFrame);
    const long long before = bench::Allocations();
    for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
    return static_cast<double>(bench::Allocations() - before) / frames;
}

void BM_FrameAllocations(benchmark::State& state) {
    const std::string& scene = BusiestLevel();
    double menu = 0, gameIdle = 0, play = 0, quiet = 0, won = 0;
    long long quietMax = 0;
    bool wonLevel = false;
    for (auto _ : state) {
        {
            Engine engine(Assets());
            engine.LoadBuildOrder();
            engine.GetModule<Services>().Init({});
            engine.LoadScene(scene);
            engine.Tick(kFrame);
            menu = Idle(engine, kWarmFrames, kCountedFrames);
            if (auto* gsm = BaseTemplate::GlobalStateManager::Instance())
                gsm->ChangeGameState(BaseTemplate::GameState::GAME);
            gameIdle = Idle(engine, kWarmFrames, kCountedFrames);
        }
        Engine engine(Assets());
        engine.LoadBuildOrder();
        engine.GetModule<Services>().Init({});
        long long last = 0, playAllocs = 0, quietAllocs = 0;
        long playFrames = 0, quietFrames = 0;
        int sincePress = 0;
        game::PlayLimits limits;
        limits.playStarted = [&] { last = bench::Allocations(); };
        limits.framePlayed = [&](bool pressed) {
            const long long now = bench::Allocations();
            const long long d = now - last;
            ++playFrames;
            playAllocs += d;
            sincePress = pressed ? 0 : sincePress + 1;
            if (sincePress >= kQuietAfter) {
                ++quietFrames;
                quietAllocs += d;
                quietMax = std::max(quietMax, d);
            }
            last = bench::Allocations();
        };
        const game::LevelRun run = game::PlayLevelIn(engine, scene, nullptr, limits);
        wonLevel = run.won;
        play = playFrames ? static_cast<double>(playAllocs) / static_cast<double>(playFrames) : 0;
        quiet = quietFrames ? static_cast<double>(quietAllocs) / static_cast<double>(quietFrames) : 0;
        won = Idle(engine, kWarmFrames, kCountedFrames);
    }
    if (!wonLevel) state.SkipWithError("the level's solution did not win");
    std::printf("frame_bench_level=%s\n", scene.c_str());
    std::printf("allocs_per_frame_menu=%.2f\n", menu);
    std::printf("allocs_per_frame_game_idle=%.2f\n", gameIdle);
    std::printf("allocs_per_frame_play=%.2f\n", play);
    std::printf("allocs_per_frame_play_quiet=%.2f\n", quiet);
    std::printf("allocs_max_play_quiet_frame=%lld\n", quietMax);
    std::printf("allocs_per_frame_won_idle=%.2f\n", won);
    state.counters["won_idle"] = won;
    state.counters["play_quiet"] = quiet;
    state.SetLabel(scene);
}
BENCHMARK(BM_FrameAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
