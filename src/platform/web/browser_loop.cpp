#include "platform/web/browser_loop.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/app/app_focus.h"
#include "platform/app/frame_composer.h"
#include "platform/app/window_loop.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

extern "C" void mw_keep_sdl_runtime();  // page_library.js

namespace mw {
namespace {

// Frame times the benchmark page asks for, scene by scene (a level from its load to the next load):
// the first half second after a load (the load itself, first draws, first uploads) is counted apart
// from the steady frames after it. With the parts asked for, every other frame has its parts timed,
// the WebGL work waited for after each; the steady figures are then those of the frames between,
// which wait for nothing.
class SceneTimes {
  public:
    static constexpr double kSettleMs = 500;

    // A scene was loaded by the frame that started at `frameStartMs`.
    void Loaded(const std::string& scene, double frameStartMs) {
        if (scene != _scene) {
            Report();
            _scene = scene;
        }
        _loadedAt = frameStartMs;
    }
    // One frame's interval (start to the next frame's start) and the page's own work in it.
    void Add(double frameStartMs, double intervalMs, double workMs, bool timed) {
        if (_scene.empty()) return;
        ++_frames;
        if (frameStartMs - _loadedAt < kSettleMs) {
            _load.push_back(intervalMs);
        } else if (!timed) {
            _intervals.push_back(intervalMs);
            _work.push_back(workMs);
        }
    }
    void AddParts(const PassTimes& p) {
        ++_partFrames;
        for (std::size_t i = 0; i < kPassTimeParts.size(); ++i) _parts[i] += p.*kPassTimeParts[i].second;
    }
    void Report() {
        if (_scene.empty() || (_intervals.empty() && _load.empty())) return;
        double loadMs = 0;
        for (double x : _load) loadMs += x;
        char line[400];
        std::snprintf(line, sizeof line,
                      "Bench : level %s: steady %zu frames, interval median %.2f ms p95 %.2f ms max %.2f ms, "
                      "frame work median %.2f ms p95 %.2f ms; load %.0f ms over %zu frames (longest %.0f "
                      "ms); %ld frames "
                      "in all",
                      _scene.c_str(), _intervals.size(), Percentile(_intervals, 0.5),
                      Percentile(_intervals, 0.95), Percentile(_intervals, 1.0), Percentile(_work, 0.5),
                      Percentile(_work, 0.95), loadMs, _load.size(), Percentile(_load, 1.0), _frames);
        Log::Info(line);
        if (_partFrames > 0) {
            std::string parts = "Bench : level " + _scene + ": parts (ms, waited for):";
            for (std::size_t i = 0; i < kPassTimeParts.size(); ++i) {
                std::snprintf(line, sizeof line, " %s %.2f", kPassTimeParts[i].first,
                              _parts[i] / _partFrames);
                parts += line;
            }
            Log::Info(parts);
        }
        _intervals.clear();
        _work.clear();
        _load.clear();
        _frames = 0;
        _parts.fill(0);
        _partFrames = 0;
    }

  private:
    static double Percentile(std::vector<double> v, double q) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
        return v[std::min(i, v.size() - 1)];
    }
    std::string _scene;
    double _loadedAt = 0;
    std::vector<double> _intervals, _work, _load;
    long _frames = 0;
    std::array<double, kPassTimeParts.size()> _parts{};
    int _partFrames = 0;
};

struct BrowserRun {
    std::unique_ptr<Engine> engine;
    AppOptions options;
    Window window;
    double lastFrameMs = 0;
    double lastTickMs = 0;
    bool lastTimed = false;  // the last frame had its parts timed
    long frames = 0;
    bool bench = false;
    bool benchParts = false;
    bool sceneLoaded = false;  // during this frame's tick
    SceneTimes times;
};

// The page's lifetime is the run's: nothing frees it, as nothing returns to main.
BrowserRun* g_run = nullptr;

void Frame() {
    BrowserRun& run = *g_run;
    Engine& engine = *run.engine;
    SDL_Event e;
    while (SDL_PollEvent(&e)) RouteInputEvent(engine, &e, run.window);
    const double now = emscripten_get_now();
    // Real time drives the page as it drives a desktop window; a long stall counts as one slow frame.
    double dt = run.lastFrameMs > 0 ? (now - run.lastFrameMs) / 1000.0 : 1.0 / 60.0;
    const double intervalMs = run.lastFrameMs > 0 ? now - run.lastFrameMs : 0;
    run.lastFrameMs = now;
    dt = dt <= 0 ? 1.0 / 60.0 : std::min(dt, 0.1);
    if (engine.Suspended()) return;
    engine.Tick(dt);
    ++run.frames;
    if (run.frames == 1) {
        Log::Info("Application : first frame " + std::to_string(static_cast<long>(now)) +
                  " ms after the page started");
        EM_ASM({
            if (Module.mwFirstFrame) Module.mwFirstFrame();
        });
    }
    if (run.bench) {
        Renderer& renderer = engine.GetModule<Renderer>();
        if (run.frames > 1) run.times.Add(now - intervalMs, intervalMs, run.lastTickMs, run.lastTimed);
        if (run.sceneLoaded && engine.ActiveScene()) run.times.Loaded(engine.ActiveScene()->Path(), now);
        run.sceneLoaded = false;
        run.lastTickMs = emscripten_get_now() - now;
        run.lastTimed = renderer.Settings().timePasses;
        if (run.lastTimed) run.times.AddParts(renderer.LastPassTimes());
        if (run.benchParts) renderer.Settings().timePasses = !renderer.Settings().timePasses;
    }
    if (engine.QuitRequested()) {
        emscripten_cancel_main_loop();
        Log::Info("Application : the game quit");
    }
}

}  // namespace

bool RunInBrowser(std::unique_ptr<Engine> engine, const AppOptions& options) {
    g_run = new BrowserRun;  // NOLINT(cppcoreguidelines-owning-memory): lives as long as the page
    BrowserRun& run = *g_run;
    run.engine = std::move(engine);
    run.options = options;
    if (!run.window.Open()) {
        Log::Error("Application : the browser gives no WebGL 2 context");
        return false;
    }
    Engine& e = *run.engine;
    e.GetModule<Renderer>().AttachWindow(&run.window);
    e.GetModule<FrameComposer>();
    e.SetRendering(true);
    // Browsers start sound suspended until the player's first touch; the page resumes it then.
    mw_keep_sdl_runtime();
    e.GetModule<Audio>().OpenDevice();
    run.bench = EM_ASM_INT({ return Module.mwBench ? 1 : 0; }) != 0;
    run.benchParts = EM_ASM_INT({ return Module.mwBenchParts ? 1 : 0; }) != 0;
    if (run.bench) e.SceneLoaded.Subscribe([](Scene&) { g_run->sceneLoaded = true; });
    emscripten_set_main_loop(Frame, 0, 0);
    return true;
}

}  // namespace mw

// The benchmark page's end: the scene in play has its figures printed now.
extern "C" EMSCRIPTEN_KEEPALIVE void mw_bench_report() {
    if (mw::g_run) mw::g_run->times.Report();
}

// Called by the page when it is hidden (another app, a locked screen, a closing tab) or shown again.
extern "C" EMSCRIPTEN_KEEPALIVE void mw_page_visibility(int visible) {
    if (mw::g_run) mw::SetAppFocused(*mw::g_run->engine, visible != 0);
}
