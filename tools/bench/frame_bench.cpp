// Heap allocations a frame on the busiest shipped level, headless: on the menu, in play before any
// press, all through its solution (and the quiet frames of it, a second or more after a press), and
// idling once won. Steady frames should allocate nothing: the figures say where they still do.
// Prints one `name=value` line a figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <set>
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

// A trace label that lives as long as the process: "level_20 play".
const char* Label(const std::string& scene, const char* window) {
    static std::set<std::string> labels;
    const std::size_t slash = scene.find_last_of('/');
    return labels.insert(scene.substr(slash + 1) + " " + window).first->c_str();
}

// Mean allocations a frame over `frames` frames, after `warm` frames that do not count.
double Idle(Engine& engine, int warm, int frames, const char* label) {
    for (int i = 0; i < warm; ++i) engine.Tick(kFrame);
    const long long before = bench::Allocations();
    bench::TraceAllocations(label);
    for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
    bench::TraceAllocations(nullptr);
    return static_cast<double>(bench::Allocations() - before) / frames;
}

struct PlayFigures {
    bool won = false;
    double play = 0, quiet = 0, won_idle = 0;
    long long quietMax = 0;
    // Of the play figures, what the physics world's bodies and colliders allocate: a body joining
    // the world, a rebuild, a collider homed.
    double playBodies = 0, quietBodies = 0;
};

// Plays `scene`'s solution in a fresh engine, counting each frame of play, then idles on the won
// level.
PlayFigures Play(const std::string& scene) {
    PlayFigures f;
    Engine engine(Assets());
    engine.LoadBuildOrder();
    engine.GetModule<Services>().Init({});
    long long last = 0, lastBodies = 0, playAllocs = 0, quietAllocs = 0, playBodies = 0, quietBodies = 0;
    long playFrames = 0, quietFrames = 0;
    int sincePress = 0;
    const char* const playLabel = Label(scene, "play");
    const char* const quietLabel = Label(scene, "play_quiet");
    game::PlayLimits limits;
    const auto startFrame = [&] {
        bench::TraceAllocations(sincePress + 1 >= kQuietAfter ? quietLabel : playLabel);
        last = bench::Allocations();
        lastBodies = bench::AllocationsUnder();
    };
    limits.playStarted = [&] {
        // A rigid body joining the world builds its Bullet body, a collider its collision object; the
        // step's sync rebuilds a body after a constraint change and homes new colliders.
        const int found = bench::CountUnder({"_ZN2mw12PhysicsWorld4Impl7AddBodyERNS_9RigidBodyE",
                                             "_ZN2mw12PhysicsWorld4Impl11AddColliderERNS_8ColliderE",
                                             "_ZN2mw12PhysicsWorld4Impl4SyncEv"});
        if (found != 3)
            std::fprintf(stderr, "frame_bench: the physics world's functions were not all found (%d of 3)\n",
                         found);
        startFrame();
    };
    limits.framePlayed = [&](bool pressed) {
        const long long d = bench::Allocations() - last;
        const long long bodies = bench::AllocationsUnder() - lastBodies;
        ++playFrames;
        playAllocs += d;
        playBodies += bodies;
        sincePress = pressed ? 0 : sincePress + 1;
        if (sincePress >= kQuietAfter) {
            ++quietFrames;
            quietAllocs += d;
            quietBodies += bodies;
            f.quietMax = std::max(f.quietMax, d);
        }
        startFrame();
    };
    limits.playEnded = [&] {
        bench::TraceAllocations(nullptr);
        bench::StopCountingUnder();
    };
    const game::LevelRun run = game::PlayLevelIn(engine, scene, nullptr, limits);
    const auto mean = [](long long n, long frames) {
        return frames ? static_cast<double>(n) / static_cast<double>(frames) : 0;
    };
    f.won = run.won;
    f.play = mean(playAllocs, playFrames);
    f.quiet = mean(quietAllocs, quietFrames);
    f.playBodies = mean(playBodies, playFrames);
    f.quietBodies = mean(quietBodies, quietFrames);
    f.won_idle = Idle(engine, kWarmFrames, kCountedFrames, Label(scene, "won_idle"));
    return f;
}

void BM_FrameAllocations(benchmark::State& state) {
    const std::string& scene = BusiestLevel();
    double menu = 0, gameIdle = 0;
    PlayFigures f;
    for (auto _ : state) {
        {
            Engine engine(Assets());
            engine.LoadBuildOrder();
            engine.GetModule<Services>().Init({});
            engine.LoadScene(scene);
            engine.Tick(kFrame);
            menu = Idle(engine, kWarmFrames, kCountedFrames, Label(scene, "menu"));
            if (auto* gsm = BaseTemplate::GlobalStateManager::Instance())
                gsm->ChangeGameState(BaseTemplate::GameState::GAME);
            gameIdle = Idle(engine, kWarmFrames, kCountedFrames, Label(scene, "game_idle"));
        }
        f = Play(scene);
    }
    if (!f.won) state.SkipWithError("the level's solution did not win");
    std::printf("frame_bench_level=%s\n", scene.c_str());
    std::printf("allocs_per_frame_menu=%.2f\n", menu);
    std::printf("allocs_per_frame_game_idle=%.2f\n", gameIdle);
    std::printf("allocs_per_frame_play=%.2f\n", f.play);
    std::printf("allocs_per_frame_play_quiet=%.2f\n", f.quiet);
    std::printf("allocs_max_play_quiet_frame=%lld\n", f.quietMax);
    std::printf("allocs_per_frame_won_idle=%.2f\n", f.won_idle);
    std::printf("allocs_per_frame_play_bodies=%.2f\n", f.playBodies);
    std::printf("allocs_per_frame_play_quiet_bodies=%.2f\n", f.quietBodies);
    state.counters["won_idle"] = f.won_idle;
    state.counters["play_quiet"] = f.quiet;
    state.SetLabel(scene);
}
BENCHMARK(BM_FrameAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

// Levels whose props move all through play (a mover, a rotator, a ride), so their steady state is
// counted too.
void BM_PropLevelAllocations(benchmark::State& state) {
    static const char* const kScenes[] = {"scenes/level_33", "scenes/level_36", "scenes/level_52"};
    const std::string scene = kScenes[state.range(0)];
    bench::RegisterOnce();
    PlayFigures f;
    for (auto _ : state) f = Play(scene);
    if (!f.won) state.SkipWithError("the level's solution did not win");
    const std::string name = scene.substr(scene.find_last_of('/') + 1);
    std::printf("allocs_per_frame_play_%s=%.2f\n", name.c_str(), f.play);
    std::printf("allocs_per_frame_play_quiet_%s=%.2f\n", name.c_str(), f.quiet);
    std::printf("allocs_max_play_quiet_frame_%s=%lld\n", name.c_str(), f.quietMax);
    std::printf("allocs_per_frame_won_idle_%s=%.2f\n", name.c_str(), f.won_idle);
    std::printf("allocs_per_frame_play_bodies_%s=%.2f\n", name.c_str(), f.playBodies);
    state.counters["play_quiet"] = f.quiet;
    state.SetLabel(scene);
}
BENCHMARK(BM_PropLevelAllocations)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

// Runs last (registered last): prints where the traced windows' allocations came from.
void BM_AllocationTrace(benchmark::State& state) {
    for (auto _ : state) bench::PrintAllocationTrace();
}
BENCHMARK(BM_AllocationTrace)->Iterations(1);

}  // namespace
