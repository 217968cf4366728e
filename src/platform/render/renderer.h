#pragma once
// Renderer: the engine module that draws the frame. Its Render hook (after the frame's logic, only
// when the engine renders) draws every enabled camera in ascending Depth, then the canvas draw list,
// then the developer overlays, into the attached window, and presents it. Without a window and
// without an off-screen request it does nothing.
//
// A window whose GL is drawn by the CPU draws Settings().softwareWindow (render_quality.h).
//
// Wiring (window loop): window.Open(); renderer.AttachWindow(&window); engine.SetRendering(true).
// Canvas: SetCanvasSource(&list) once (the list is read at every render; its owner keeps it alive
// and fills it during the frame or in a Render hook of a lower Order()), or SubmitCanvas(list) to
// hand over a copy that stays until the next submission.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "platform/core/color.h"
#include "platform/core/engine_module.h"
#include "platform/render/render_quality.h"
#include "platform/render/rgba_image.h"

namespace mw {

class Engine;
class Window;
class Camera;
struct CanvasDrawList;

struct RenderStats {
    int drawCalls = 0;  // GL draws issued (or planned, for BuildFrame) for the frame
    int cameras = 0;
    int meshBatches = 0;
    int instances = 0;
    long triangles = 0;        // mesh triangles in view, every instance counted, shadows apart
    long shadowTriangles = 0;  // the shadow map's
    int trailVertices = 0;
    int particles = 0;
    int canvasQuads = 0;
    int devGuiDraws = 0;
};

// Where one frame's time went, in milliseconds, when RenderSettings::timePasses is on: the GPU is
// waited for after each part, so each figure is that part alone (and the frame a little slower).
struct PassTimes {
    double build = 0;        // planning the frame on the CPU
    double shadow = 0;       // the shadow map
    double background = 0;   // clears and gradient backgrounds
    double opaque = 0;       // the board and the marbles
    double transparent = 0;  // glass and other see-through meshes
    double dynamic = 0;      // trails and particles
    double canvas = 0;       // the UI
    double upscale = 0;      // a frame drawn smaller, scaled up into the window
    double overlay = 0;      // developer overlays
    double present = 0;      // the swap
    double Total() const {
        return build + shadow + background + opaque + transparent + dynamic + canvas + upscale + overlay +
               present;
    }
};

// The parts of PassTimes by the names the benchmarks print, in drawing order.
inline constexpr std::array<std::pair<const char*, double PassTimes::*>, 10> kPassTimeParts{{
    {"build", &PassTimes::build},
    {"shadow", &PassTimes::shadow},
    {"background", &PassTimes::background},
    {"opaque", &PassTimes::opaque},
    {"transparent", &PassTimes::transparent},
    {"dynamic", &PassTimes::dynamic},
    {"canvas", &PassTimes::canvas},
    {"upscale", &PassTimes::upscale},
    {"overlay", &PassTimes::overlay},
    {"present", &PassTimes::present},
}};

struct RenderSettings {
    bool shadows = true;
    int shadowMapSize = 2048;
    // Used when the scene has no ambient light.
    Color defaultAmbient{0.42f, 0.42f, 0.46f, 1};
    bool drawDevGui = true;  // development builds only, in any case
    // What a window drawn in software draws instead of the full look (RenderQuality{} draws it all).
    RenderQuality softwareWindow = RenderQuality::Software();
    // Benchmarks: wait for the GPU after each part of a window's frame and time it (LastPassTimes).
    bool timePasses = false;
};

// Overrides for one off-screen render of a camera (captures).
struct CameraRenderOptions {
    std::optional<Color> clearColor;  // solid clear instead of the camera's background
    std::optional<std::uint32_t> cullingMask;
    bool drawCanvas = false;
};

class Renderer : public EngineModule {
  public:
    explicit Renderer(Engine& engine);
    ~Renderer() override;

    // Drawn after every other module's Render hook.
    int Order() const override { return 1000; }
    void Render() override;

    // The window drawn into; nullptr detaches. The window must outlive the attachment.
    void AttachWindow(Window* window);
    Window* AttachedWindow() const { return _window; }

    void SetCanvasSource(const CanvasDrawList* list) { _canvasSource = list; }
    void SubmitCanvas(const CanvasDrawList& list);
    // The list the next render draws (source, else the last submission), or nullptr.
    const CanvasDrawList* CanvasList() const;

    // Makes sure a GL context exists: the attached window's, else a hidden off-screen window of
    // our own. False (one error line) when no context can be had.
    bool EnsureGpu();
    bool HasGpu() const;

    // The whole frame (cameras, canvas, overlays) at the given size (0: the screen's) and quality
    // into an off-screen target, read back. nullopt without GL.
    std::optional<RgbaImage> RenderFrameToImage(int width = 0, int height = 0,
                                                const RenderQuality& quality = {});
    // One camera alone into a width x height target with a 24-bit depth buffer, read back.
    std::optional<RgbaImage> RenderCameraToImage(Camera& camera, int width, int height,
                                                 const CameraRenderOptions& options = {});

    // Prepares the frame's draw lists on the CPU without touching GL (tests, benchmarks); the
    // stats say what a render would draw at that quality.
    const RenderStats& BuildFrame(int width = 0, int height = 0, const RenderQuality& quality = {});
    const RenderStats& LastStats() const { return _stats; }
    // The parts of the last window frame, when Settings().timePasses was on (zeros otherwise).
    const PassTimes& LastPassTimes() const { return _passTimes; }
    // The same parts in CPU time of every thread of the process (a software GL's threads included).
    const PassTimes& LastPassCpuTimes() const { return _passCpu; }
    RenderSettings& Settings() { return _settings; }

    // The renderer of the running engine (Engine::Current()), created on demand; nullptr without one.
    static Renderer* Current();

  private:
    struct Impl;
    Engine& _engine;
    Window* _window = nullptr;
    const CanvasDrawList* _canvasSource = nullptr;
    RenderSettings _settings;
    RenderStats _stats;
    PassTimes _passTimes;
    PassTimes _passCpu;
    std::unique_ptr<Impl> _impl;
};

}  // namespace mw
