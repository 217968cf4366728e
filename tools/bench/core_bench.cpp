// Engine core: scene loading against parsing alone, frame-hook dispatch, type queries, and
// allocations in a steady-state frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_loader.h"

#include "allocation_counter.h"

namespace {

using namespace mw;

class Spinner : public Component {
    MW_COMPONENT(Spinner, Component)
public:
    // These names are the keys MakeScene writes under "components". `angle` is left out: it is
    // running state that OnFrame builds up, not scene data.
    static void Describe(TypeBuilder<Spinner>& t) {
        t.Field("speed", &Spinner::speed);
        t.Field("axis", &Spinner::axis);
        t.Field("label", &Spinner::label);
    }
    void OnFrame() override { angle += speed; }
    float speed = 1;
    float angle = 0;
    glm::vec3 axis{0, 1, 0};
    std::string label;
};

class Rare : public Component {
    MW_COMPONENT(Rare, Component)
};

// Builds the scene in memory, each root with four children and one Spinner on every object. 500
// gives 100 roots and 400 children; a count that is no multiple of 5 is rounded down, so 503 also
// gives 500.
nlohmann::json MakeScene(int objects) {
    nlohmann::json roots = nlohmann::json::array();
    for (int i = 0; i < objects / 5; ++i) {
        nlohmann::json children = nlohmann::json::array();
        for (int k = 0; k < 4; ++k) {
            // Braces decide the JSON type here: a list made up of pairs that start with a string
            // becomes an object, and the extra pair around it makes "components" an array of one.
            children.push_back({{"name", "Child" + std::to_string(k)},
                                {"position", {k, 0, 0}},
                                {"components", {{{"type", "Spinner"}, {"speed", 2.5}, {"label", "c"}}}}});
        }
        roots.push_back({{"name", "Root" + std::to_string(i)},
                         {"position", {i, 1, 0}},
                         {"rotation", {0, 0, 90}},
                         {"components", {{{"type", "Spinner"}, {"speed", 1.5}, {"axis", {0, 0, 1}}}}},
                         {"children", children}});
    }
    return {{"objects", roots}};
}

// The baseline for BM_LoadScene500: the same text, built before the loop so that only parsing is
// timed.
void BM_ParseSceneJson(benchmark::State& state) {
    const std::string text = MakeScene(500).dump();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}
BENCHMARK(BM_ParseSceneJson)->Unit(benchmark::kMicrosecond);

// Parse + build 500 objects with their components, fields and creation step (ratio to the above).
void BM_LoadScene500(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    TypeRegistry::Global().Register<Spinner>();
    const std::string text = MakeScene(500).dump();
    Engine engine("/nonexistent");
    for (auto _ : state) {
        Scene& s = engine.CreateScene("Bench");
        SceneLoader::LoadInto(engine, s, nlohmann::json::parse(text), "bench.scene.json");
        state.PauseTiming();
        // Clearing the scene is left out of the time. The loop walks a copy of the roots, so
        // destroying one cannot disturb the iteration.
        for (SceneObject* r : std::vector<SceneObject*>(s.Roots())) engine.DestroyImmediate(*r);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadScene500)->Unit(benchmark::kMicrosecond);

void BM_FrameHooks1000(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine("/nonexistent");
    engine.CreateScene("Bench");
    for (int i = 0; i < 1000; ++i) engine.CreateObject("O").AddComponent<Spinner>();
    // One frame before the loop keeps first-frame work out of both figures.
    engine.Tick(1.0 / 60);
    engine.GetClocks().timeScale = 0;  // hooks only: no physics steps
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = bench::Allocations();
        engine.Tick(1.0 / 60);
        allocations += bench::Allocations() - before;
    }
    // Inverting the rate gives seconds per component: 100 frames in 1 ms are 100,000 component
    // updates, so 1e-8 s, or 10 ns each.
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / state.iterations();
}
BENCHMARK(BM_FrameHooks1000)->Unit(benchmark::kMicrosecond);

void BM_QueryTenOfThousand(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine engine("/nonexistent");
    engine.CreateScene("Bench");
    for (int i = 0; i < 1000; ++i) {
        SceneObject& o = engine.CreateObject("O");
        o.AddComponent<Spinner>();
        // Hits i = 0, 100, ... 900, which makes the ten that the loop below checks for.
        if (i % 100 == 0) o.AddComponent<Rare>();
    }
    for (auto _ : state) {
        auto found = engine.FindAll<Rare>();
        benchmark::DoNotOptimize(found.data());
        if (found.size() != 10) state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_QueryTenOfThousand);

}  // namespace
