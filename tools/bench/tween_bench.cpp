// Tween runner cost: 10,000 running tweens on 10,000 transforms, updated in one frame, and the heap
// allocations made per frame once they run (counted by the replaced global operator new of
// allocation_counter.h). Target: at most 1 ms per frame and no allocation.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_runner.h"

namespace {

constexpr int kTweens = 10000;

// Plain values to tween without touching transforms.
struct Values : mw::Component {
    float value[4] = {};
};

struct World {
    explicit World(bool transforms = true) : engine(std::string{}) {
        mw::Log::SetConsoleEnabled(false);
        engine.CreateScene("Bench");
        for (int i = 0; i < kTweens && !transforms; ++i) {
            auto& v = engine.CreateObject("Valued").AddComponent<Values>();
            float* f = &v.value[i % 4];
            mw::Tween::To<float>(
                &v, [f] { return *f; }, [f](float x) { *f = x; }, 1.0f, 1.0f + 0.001f * static_cast<float>(i))
                .SetEase(mw::Ease::OutQuad)
                .SetLoops(-1, mw::LoopType::Yoyo);
        }
        for (int i = 0; i < kTweens && transforms; ++i) {
            mw::Transform& t = engine.CreateObject("Tweened").GetTransform();
            // A mix of what screens run: moves, scales and rotations, endless so they never finish.
            switch (i % 3) {
                case 0:
                    mw::Tween::LocalMove(t, {1, 2, 3}, 1.0f + 0.001f * static_cast<float>(i))
                        .SetLoops(-1, mw::LoopType::Yoyo);
                    break;
                case 1:
                    mw::Tween::Scale(t, 2.0f, 0.5f).SetEase(mw::Ease::OutBounce).SetLoops(-1);
                    break;
                default:
                    mw::Tween::LocalRotate(t, glm::vec3(0, 0, 90), 0.75f)
                        .SetEase(mw::Ease::InOutSine)
                        .SetLoops(-1);
            }
        }
        runner = &engine.GetModule<mw::TweenRunner>();
        engine.Tick(1.0 / 60);  // first step: start values captured
    }
    // Advances the clocks the way a frame does, without the rest of the frame.
    void AdvanceClocks() {
        mw::Clocks& c = engine.GetClocks();
        c.delta = c.unscaledDelta = 1.0f / 60;
        c.now += c.delta;
        c.unscaledNow += c.unscaledDelta;
        ++c.frameCount;
    }
    mw::Engine engine;
    mw::TweenRunner* runner = nullptr;
};

void BM_TweenRunnerFrame(benchmark::State& state) {
    World w(state.range(0) != 0);
    for (int i = 0; i < 10; ++i) {
        w.AdvanceClocks();
        w.runner->AfterFrame();
    }
    const long long before = bench::Allocations();
    long long frames = 0;
    for (auto _ : state) {
        w.AdvanceClocks();
        w.runner->AfterFrame();
        ++frames;
    }
    state.counters["tweens"] = static_cast<double>(w.runner->ActiveCount());
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
}
// Arg 1: transform tweens; arg 0: float tweens through a getter and setter (the runner alone).
BENCHMARK(BM_TweenRunnerFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same tweens inside whole engine frames (every other frame step included).
void BM_EngineFrameWithTweens(benchmark::State& state) {
    World w;
    for (int i = 0; i < 10; ++i) w.engine.Tick(1.0 / 60);
    const long long before = bench::Allocations();
    long long frames = 0;
    for (auto _ : state) {
        w.engine.Tick(1.0 / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_EngineFrameWithTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
