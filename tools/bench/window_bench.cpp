// A frame of windowed play on a real level: the busiest shipped level (MW_BENCH_SCENE to choose
// another) played from its first press by its solution in a 1080 x 2340 window, each frame waited
// for on the GPU. Under a software GL (llvmpipe) this is what a phone-sized window costs; run it
// under xvfb-run to include the copy to an X display, else SDL's off-screen driver is used.
//
// Every other frame is timed part by part (RenderSettings::timePasses, the GPU waited for after each
// part); the frames between are timed whole, as play runs them. Prints one `name=value` line a
// figure: `window_frame_ms` (mean of whole frames), `window_frame_p95_ms`, `window_fps`, then
// `pass_<part>_ms` for each part of the renderer and `pass_game_ms` for the rest of the frame (the
// game's logic, physics and UI). MW_BENCH_SHOTS=DIR also writes the frame 90 frames into play at
// 1080 x 2340 with the full look and with the software look (DIR/window_full.png,
// DIR/window_software.png), to compare them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gl/gl_api.h"

#include "phone_window.h"
#include "platform/app/frame_composer.h"
#include "platform/render/gl_backend.h"
#include "platform/render/renderer.h"
#include "platform/render/rgba_image.h"
#include "platform/render/window.h"
#include "shipped_levels.h"

namespace {

using namespace mw;
using Clock = std::chrono::steady_clock;

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1,
                      static_cast<std::size_t>(std::lround(q * static_cast<double>(v.size() - 1))))];
}

// The two pictures at half size, left and right, for one look.
RgbaImage SideBySide(const RgbaImage& left, const RgbaImage& right) {
    RgbaImage out;
    out.width = (left.width + right.width) / 2 + 8;
    out.height = std::max(left.height, right.height) / 2;
    out.rgba.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4, 255);
    int x0 = 0;
    for (const RgbaImage* img : {&left, &right}) {
        const auto w = static_cast<std::size_t>(img->width);
        const auto outW = static_cast<std::size_t>(out.width);
        for (std::size_t y = 0; y < static_cast<std::size_t>(img->height / 2); ++y)
            for (std::size_t x = 0; x < w / 2; ++x)
                for (std::size_t c = 0; c < 4; ++c)
                    out.rgba[(y * outW + static_cast<std::size_t>(x0) + x) * 4 + c] =
                        img->rgba[(y * 2 * w + x * 2) * 4 + c];
        x0 += img->width / 2 + 8;
    }
    return out;
}

void BM_WindowedPlay(benchmark::State& state) {
    bench::RegisterOnce();
    const char* chosen = std::getenv("MW_BENCH_SCENE");
    const std::string scene = chosen && *chosen ? chosen : bench::BusiestLevel();
    std::vector<double> whole;
    double wholeCpu = 0;
    PassTimes parts, partsCpu;
    double timedTotal = 0;
    int timedFrames = 0;
    bool software = false;
    std::string renderer;
    RenderStats stats;
    const char* shots = std::getenv("MW_BENCH_SHOTS");
    for (auto _ : state) {
        Window window;
        if (!window.Open(::bench::PhoneWindowSettings())) {
            state.SkipWithError("no window");
            return;
        }
        software = window.SoftwareGl();
        if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) renderer = name;
        Engine engine(bench::Assets());
        engine.LoadBuildOrder();
        engine.GetModule<Services>().Init({});
        Renderer& r = engine.GetModule<Renderer>();
        r.Settings().drawDevGui = false;
        if (const char* px = std::getenv("MW_BENCH_PIXELS"))
            r.Settings().softwareWindow.maxPixels = std::atoi(px);
        r.AttachWindow(&window);
        engine.GetModule<FrameComposer>();
        engine.SetRendering(true);

        bool playing = false;
        long frame = 0;
        Clock::time_point last;
        double lastCpu = 0;
        game::PlayLimits limits;
        limits.maxGameSeconds = 6;
        limits.playStarted = [&] {
            playing = true;
            glFinish();
            last = Clock::now();
            lastCpu = ProcessCpuMs();
            r.Settings().timePasses = true;
        };
        limits.framePlayed = [&](bool) {
            glFinish();
            const Clock::time_point now = Clock::now();
            const double ms = std::chrono::duration<double, std::milli>(now - last).count();
            last = now;
            const double cpu = ProcessCpuMs();
            const double cpuMs = cpu - lastCpu;
            lastCpu = cpu;
            // The first frames of play fill caches and pools: they say nothing of steady play.
            if (++frame > 30) {
                if (r.Settings().timePasses) {
                    const PassTimes& p = r.LastPassTimes();
                    const PassTimes& c = r.LastPassCpuTimes();
                    for (const auto& named : kPassTimeParts) {
                        const auto part = named.second;
                        parts.*part += p.*part;
                        partsCpu.*part += c.*part;
                    }
                    timedTotal += ms;
                    ++timedFrames;
                } else {
                    whole.push_back(ms);
                    wholeCpu += cpuMs;
                }
            }
            r.Settings().timePasses = !r.Settings().timePasses;
            stats = r.LastStats();
            if (shots && *shots && frame == 90) {
                const std::string dir = shots;
                auto full = r.RenderFrameToImage(1080, 2340);
                auto light = r.RenderFrameToImage(1080, 2340, r.Settings().softwareWindow);
                if (full && light) {
                    WritePng(dir + "/window_full.png", *full);
                    WritePng(dir + "/window_software.png", *light);
                    WritePng(dir + "/window_compare.png", SideBySide(*full, *light));
                }
                glFinish();
                last = Clock::now();
                lastCpu = ProcessCpuMs();
            }
        };
        game::PlayLevelIn(engine, scene, nullptr, limits);
        if (!playing) state.SkipWithError("the level did not start");
        engine.SetRendering(false);
        r.AttachWindow(nullptr);
    }
    const double n = std::max(1, timedFrames);
    const double mean = Mean(whole);
    std::printf("window_bench_level=%s\n", scene.c_str());
    std::printf("window_gl=%s%s\n", renderer.c_str(), software ? " (software look)" : "");
    std::printf("window_size=1080x2340\n");
    std::printf("window_frames=%zu\n", whole.size());
    std::printf("window_frame_ms=%.2f\n", mean);
    std::printf("window_frame_p95_ms=%.2f\n", Percentile(whole, 0.95));
    std::printf("window_fps=%.1f\n", mean > 0 ? 1000.0 / mean : 0.0);
    // What the frame asks of the machine's cores, less swayed by other loads than the wall clock.
    std::printf("window_frame_cpu_ms=%.2f\n",
                whole.empty() ? 0.0 : wholeCpu / static_cast<double>(whole.size()));
    std::printf("window_draw_calls=%d\n", stats.drawCalls);
    std::printf("window_triangles=%ld\n", stats.triangles);
    for (const auto& [name, part] : kPassTimeParts)
        std::printf("pass_%s_ms=%.2f\npass_%s_cpu_ms=%.2f\n", name, parts.*part / n, name,
                    partsCpu.*part / n);
    std::printf("pass_game_ms=%.2f\n", (timedTotal - parts.Total()) / n);
    state.counters["frame_ms"] = mean;
    state.SetLabel(scene);
}
BENCHMARK(BM_WindowedPlay)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
