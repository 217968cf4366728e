/*
 * Plans frames and draws them to the attached window or into an image. BuildFrame fills one shared
 * FrameData and the stats, then the GL backend draws that data, so each build replaces the last.
 * EnsureGpu must succeed before any drawing: it picks the context, opening a hidden window when no
 * other is open, and moves the GL objects' ownership when the context changes.
 */
#include "platform/render/renderer.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gl/gl_overlay.h"
#include "platform/render/camera.h"
#include "platform/render/frame_builder.h"
#include "platform/render/gl_backend.h"
#include "platform/render/screen.h"
#include "platform/render/window.h"
#include "platform/ui/canvas_draw_list.h"

namespace mw {

// The destructor must release the GL objects before this goes, since ownWindow, declared after gl,
// is destroyed before it.
struct Renderer::Impl {
    FrameBuilder builder;
    FrameData frame;
    GlBackend gl;
    std::unique_ptr<Window> ownWindow;
    // 0 when no context holds them. An id is kept rather than a pointer, so it can be checked with
    // Window::IsAlive after the window is gone.
    std::uint64_t glWindow = 0;  // the window whose context holds the GL objects
    bool glFailed = false;
    CanvasDrawList submitted;
    bool hasSubmitted = false;

    // An open attached window wins over the hidden one; null means neither is open.
    Window* ContextWindow(Window* attached) {
        if (attached && attached->IsOpen()) return attached;
        return ownWindow && ownWindow->IsOpen() ? ownWindow.get() : nullptr;
    }
    void Release(std::uint64_t windowId, Window* window) {
        if (!gl.Ready() && !windowId) return;
        // GL objects can be freed only with their context current, so the overlay and the backend
        // both let go after MakeCurrent. With the window gone there is no context to free them in,
        // and the backend abandons them instead.
        if (window && Window::IsAlive(windowId)) {
            window->MakeCurrent();
            if (GlOverlay* overlay = GlOverlay::Installed()) overlay->ReleaseGpu(windowId, true);
            gl.Shutdown();
        } else {
            if (GlOverlay* overlay = GlOverlay::Installed()) overlay->ReleaseGpu(windowId, false);
            gl.Abandon();
        }
        glWindow = 0;
    }
};

Renderer::Renderer(Engine& engine) : _engine(engine), _impl(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    Window* w = _impl->ContextWindow(_window);
    // The window in use now may not be the one holding the objects, so ids are compared, first for
    // the current window and then for the hidden one. If neither matches, Release gets null and
    // abandons.
    Window* holder = (w && w->Id() == _impl->glWindow) ? w : nullptr;
    if (!holder && _impl->ownWindow && _impl->ownWindow->Id() == _impl->glWindow)
        holder = _impl->ownWindow.get();
    _impl->Release(_impl->glWindow, holder);
}

Renderer* Renderer::Current() {
    Engine* e = Engine::Current();
    return e ? &e->GetModule<Renderer>() : nullptr;
}

void Renderer::AttachWindow(Window* window) {
    if (window == _window) return;
    // Frees the objects while the old window is still reachable. _window is a raw pointer that is
    // read here and in the destructor, so a window must be detached before it is destroyed.
    if (_impl->glWindow && _window && _window->Id() == _impl->glWindow)
        _impl->Release(_impl->glWindow, _window);
    _window = window;
}

void Renderer::SubmitCanvas(const CanvasDrawList& list) {
    // Copies the commands, so the caller may reuse its list at once. The copy is drawn in every
    // later frame until the next submit replaces it.
    _impl->submitted.commands.assign(list.commands.begin(), list.commands.end());
    _impl->hasSubmitted = true;
}

const CanvasDrawList* Renderer::CanvasList() const {
    // A canvas source set on the renderer takes precedence over a submitted copy.
    if (_canvasSource) return _canvasSource;
    return _impl->hasSubmitted ? &_impl->submitted : nullptr;
}

// Only asks; unlike EnsureGpu it opens no window and creates nothing.
bool Renderer::HasGpu() const {
    return _impl->gl.Ready() && Window::IsAlive(_impl->glWindow);
}

bool Renderer::EnsureGpu() {
    Impl& m = *_impl;
    Window* w = m.ContextWindow(_window);
    if (!w) {
        // One failed open is remembered, so later frames neither retry nor log again. A window
        // attached afterwards still works, because w is then not null and this branch is skipped.
        if (m.glFailed) return false;
        m.ownWindow = std::make_unique<Window>();
        WindowSettings s;
        s.title = "Marbleway (off-screen)";
        s.width = 64;
        s.height = 64;
        s.hidden = true;
        s.vsync = false;
        s.isScreen = false;
        s.resizable = false;
        if (!m.ownWindow->Open(s)) {
            m.ownWindow.reset();
            m.glFailed = true;
            Log::Error("Renderer : no GL context for off-screen rendering");
            return false;
        }
        w = m.ownWindow.get();
    }
    if (m.gl.Ready() && m.glWindow != w->Id()) {
        // The objects belong to another context: free them there if it still exists.
        Window* old = nullptr;
        if (_window && _window->Id() == m.glWindow) old = _window;
        if (m.ownWindow && m.ownWindow->Id() == m.glWindow) old = m.ownWindow.get();
        m.Release(m.glWindow, old);
    }
    w->MakeCurrent();
    if (!m.gl.Ready()) {
        // glWindow is set only once Init succeeds, so after a failure the next call tries again.
        if (!m.gl.Init(w->IsGles(), &_engine.Assets())) return false;
        m.glWindow = w->Id();
    }
    return true;
}

const RenderStats& Renderer::BuildFrame(int width, int height, const RenderQuality& quality) {
    FrameRequest req;
    req.width = width;
    req.height = height;
    req.quality = quality;
    req.canvas = CanvasList();
    _impl->builder.Build(_engine, _settings, req, _impl->frame);
    const FrameData& f = _impl->frame;
    // Clears every count, devGuiDraws included, so callers fill in the drawn values after this
    // call. Until then drawCalls holds the planned number.
    _stats = {};
    _stats.drawCalls = f.plannedDraws;
    _stats.cameras = static_cast<int>(f.passCount);
    _stats.meshBatches = f.meshBatches;
    _stats.instances = f.instanceCount;
    _stats.trailVertices = f.trailVertices;
    _stats.particles = f.particleCount;
    _stats.canvasQuads = f.canvasQuads;
    _stats.triangles = f.triangles;
    _stats.shadowTriangles = f.shadowTriangles;
    return _stats;
}

void Renderer::Render() {
    // Needs an open attached window; the hidden one serves only the image calls.
    if (!_window || !_window->IsOpen()) return;
    if (!EnsureGpu()) return;
    const glm::ivec2 size = _window->DrawableSize();
    _passTimes = {};
    _passCpu = {};
    PassClock clock(_settings.timePasses ? &_passTimes : nullptr, &_passCpu);
    BuildFrame(size.x, size.y, _window->SoftwareGl() ? _settings.softwareWindow : RenderQuality{});
    _stats.drawCalls = _impl->gl.Draw(_impl->frame, _settings, false, clock);
    GlOverlay* overlay = GlOverlay::Installed();
    // Drawn after the frame and before Present, so the overlay appears in the same picture.
    if (_settings.drawDevGui && overlay)
        _stats.devGuiDraws = overlay->Draw(_window->Id(), _window->IsGles(), size.x, size.y,
                                           _engine.GetClocks().unscaledDelta);
    clock.Charge(&PassTimes::overlay);
    _window->Present();
    clock.Charge(&PassTimes::present);
}

std::optional<RgbaImage> Renderer::RenderFrameToImage(int width, int height, const RenderQuality& quality) {
    if (!EnsureGpu()) return std::nullopt;
    // One bad side replaces both: 800 x 0 becomes the screen's width and height, not 800 by
    // something.
    if (width <= 0 || height <= 0) {
        width = Screen::Width();
        height = Screen::Height();
    }
    BuildFrame(width, height, quality);
    PassClock untimed(nullptr);
    // The true here, false in Render, goes with reading the result back through ReadOffscreen.
    _stats.drawCalls = _impl->gl.Draw(_impl->frame, _settings, true, untimed);
    GlOverlay* overlay = GlOverlay::Installed();
    // ContextWindow cannot be null here, since EnsureGpu succeeded above.
    if (_settings.drawDevGui && overlay)
        _stats.devGuiDraws = overlay->Draw(_impl->glWindow, _impl->ContextWindow(_window)->IsGles(), width,
                                           height, _engine.GetClocks().unscaledDelta);
    return _impl->gl.ReadOffscreen(width, height);
}

std::optional<RgbaImage> Renderer::RenderCameraToImage(Camera& camera, int width, int height,
                                                       const CameraRenderOptions& options) {
    // Unlike RenderFrameToImage there is no fallback size, and the check comes first so that a bad
    // size opens no hidden window.
    if (width <= 0 || height <= 0) {
        Log::Error("Renderer : cannot render a camera into " + std::to_string(width) + " x " +
                   std::to_string(height));
        return std::nullopt;
    }
    if (!EnsureGpu()) return std::nullopt;
    FrameRequest req;
    req.width = width;
    req.height = height;
    req.onlyCamera = &camera;
    req.clearColor = options.clearColor;
    req.cullingMask = options.cullingMask;
    req.canvas = options.drawCanvas ? CanvasList() : nullptr;
    // Builds directly rather than through BuildFrame, so of the stats only drawCalls changes; the
    // rest still describe the last BuildFrame.
    _impl->builder.Build(_engine, _settings, req, _impl->frame);
    PassClock untimed(nullptr);
    _stats.drawCalls = _impl->gl.Draw(_impl->frame, _settings, true, untimed);
    return _impl->gl.ReadOffscreen(width, height);
}

}  // namespace mw
