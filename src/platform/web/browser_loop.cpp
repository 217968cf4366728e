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

// Frame times the benchmark page asks for: five seconds' worth are kept, printed and started afresh.
// Every other frame has its parts timed, the WebGL work waited for after each; the intervals and
// frame work are those of the frames between, which wait for nothing.
class FrameTimes {
  public:
    void Add(double intervalMs, double tickMs) {
        _intervals.push_back(intervalMs);
        _ticks.push_back(tickMs);
        _spanMs += intervalMs;
    }
    void AddSpan(double intervalMs) { _spanMs += intervalMs; }
    void AddParts(const PassTimes& p) {
        ++_partFrames;
        for (std::size_t i = 0; i < kPassTimeParts.size(); ++i) _parts[i] += p.*kPassTimeParts[i].second;
    }
    bool Full() const { return _spanMs >= kReportMs; }
    void Report(const std::string& scene) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "Bench : %s: %zu frames, interval mean %.2f ms p95 %.2f ms max %.2f ms, frame work "
                      "mean %.2f ms p95 %.2f ms",
                      scene.c_str(), _intervals.size(), Mean(_intervals), Percentile(_intervals, 0.95),
                      Percentile(_intervals, 1.0), Mean(_ticks), Percentile(_ticks, 0.95));
        Log::Info(line);
        if (_partFrames > 0) {
            std::string parts = "Bench : " + scene + ": parts (ms, waited for):";
            for (std::size_t i = 0; i < kPassTimeParts.size(); ++i) {
                std::snprintf(line, sizeof line, " %s %.2f", kPassTimeParts[i].first,
                              _parts[i] / _partFrames);
                parts += line;
            }
            Log::Info(parts);
        }
        _intervals.clear();
        _ticks.clear();
        _parts.fill(0);
        _partFrames = 0;
        _spanMs = 0;
    }

  private:
    static constexpr double kReportMs = 5000;
    static double Mean(const std::vector<double>& v) {
        double sum = 0;
        for (double x : v) sum += x;
        return v.empty() ? 0 : sum / static_cast<double>(v.size());
    }
    static double Percentile(std::vector<double> v, double q) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
        return v[std::min(i, v.size() - 1)];
    }
    std::vector<double> _intervals, _ticks;
    std::array<double, kPassTimeParts.size()> _parts{};
    int _partFrames = 0;
    double _spanMs = 0;
};

struct BrowserRun {
    std::unique_ptr<Engine> engine;
    AppOptions options;
    Window window;
    double lastFrameMs = 0;
    double lastTickMs = 0;
    long frames = 0;
    bool bench = false;
    FrameTimes times;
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
    if (run.bench && run.frames > 1) {
        Renderer& renderer = engine.GetModule<Renderer>();
        const double tickMs = emscripten_get_now() - now;
        if (renderer.Settings().timePasses) {
            // The interval just measured is the previous frame's, which waited for nothing.
            run.times.Add(intervalMs, run.lastTickMs);
            run.times.AddParts(renderer.LastPassTimes());
        } else {
            run.times.AddSpan(intervalMs);
        }
        run.lastTickMs = tickMs;
        renderer.Settings().timePasses = !renderer.Settings().timePasses;
        if (run.times.Full()) run.times.Report(engine.ActiveScene() ? engine.ActiveScene()->Path() : "");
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
    emscripten_set_main_loop(Frame, 0, 0);
    return true;
}

}  // namespace mw

// Called by the page when it is hidden (another app, a locked screen, a closing tab) or shown again.
extern "C" EMSCRIPTEN_KEEPALIVE void mw_page_visibility(int visible) {
    if (mw::g_run) mw::SetAppFocused(*mw::g_run->engine, visible != 0);
}
