/*
 * Opens an SDL window with an OpenGL context, reports its sizes and paces frames. Open starts SDL
 * video, creates the window, tries for a context, makes it current and only then queries GL for
 * the renderer's name. A failure on the way undoes the earlier steps and returns false. Close
 * releases everything in reverse, and the set of live ids lets others ask about a window by number
 * after its object is gone.
 */
#include "platform/render/window.h"

#include <SDL2/SDL.h>
#include "platform/gl/gl_api.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/core/log.h"
#include "platform/render/screen.h"

namespace mw {
namespace {
std::set<std::uint64_t>& LiveWindows() {
    static std::set<std::uint64_t> live;
    return live;
}
// Starts at 1 because 0 stands for no window; ids are counted upwards, so a reopened window gets a
// new one.
std::uint64_t g_nextWindowId = 1;

bool HasDisplay() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#endif
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (w && *w);
}

#ifdef __EMSCRIPTEN__
extern "C" int mw_webgl_renderer(char* out, int size);  // page_library.js
#endif

// The name of the device behind the context. WebGL hides it behind "WebKit WebGL"; the page asks
// the browser for the real one.
std::string RendererName() {
#ifdef __EMSCRIPTEN__
    char unmasked[256] = {};
    if (mw_webgl_renderer(unmasked, sizeof unmasked) > 0) return unmasked;
#endif
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "";
}

bool IsSoftwareRenderer(const std::string& name) {
    // A non-empty MW_SOFTWARE_GL overrides detection by name: "0" means hardware, any other value,
    // such as "1", means software.
    if (const char* forced = std::getenv("MW_SOFTWARE_GL"); forced && *forced)
        return std::strcmp(forced, "0") != 0;
    for (const char* cpu : {"llvmpipe", "softpipe", "SwiftShader", "swrast", "Software Rasterizer"})
        if (name.find(cpu) != std::string::npos) return true;
    return false;
}

SDL_GLContext TryContext(SDL_Window* window, int profile, int major, int minor) {
    // SDL keeps these attributes between calls, so each attempt sets all three rather than inherit
    // those of a failed one.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    return SDL_GL_CreateContext(window);
}
}  // namespace

Window::Window() = default;
Window::~Window() {
    Close();
}

bool Window::Open(const WindowSettings& settings) {
    // Reopening the same object first releases its previous window, context and id.
    Close();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // The driver is chosen when video starts, so the hint must precede SDL_InitSubSystem and
        // is skipped if video is already running.
        if (settings.offscreenDriver || !HasDisplay()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Window : cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    // SDL counts subsystem starts; this marks the one that Close, or a failure below, must give
    // back.
    _ownsVideo = true;
    _driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";

    // SDL wants the buffer attributes set before the window is created, as they can decide its
    // pixel format.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    SDL_Window* window =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(1, settings.width), std::max(1, settings.height), flags);
    if (!window) {
        Log::Error(std::string("Window : cannot create the window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        _ownsVideo = false;
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The browser's WebGL 2 is OpenGL ES 3.0; a core-profile request would be granted under a false name.
    SDL_GLContext context = nullptr;
#else
    SDL_GLContext context = TryContext(window, SDL_GL_CONTEXT_PROFILE_CORE, 3, 3);
#endif
    _gles = false;
    if (!context) {
        // The fallback to OpenGL ES on the desktop, and the only attempt in the browser.
        context = TryContext(window, SDL_GL_CONTEXT_PROFILE_ES, 3, 0);
        _gles = context != nullptr;
    }
    if (!context) {
        Log::Error(std::string("Window : no OpenGL 3.3 or OpenGL ES 3 context: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        _ownsVideo = false;
        return false;
    }
    _window = window;
    _context = context;
    // The swap interval and the GL strings below belong to the current context, so this comes
    // first.
    SDL_GL_MakeCurrent(window, context);
    SetVSync(settings.vsync);
    _id = g_nextWindowId++;
    LiveWindows().insert(_id);
    _isScreen = settings.isScreen;
    if (_isScreen) Screen::AttachWindow(_window);
    const std::string renderer = RendererName();
    _softwareGl = IsSoftwareRenderer(renderer);
    Log::Info(std::string("Window : ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
              renderer + " (" + _driver + ")" + (_softwareGl ? ", drawn in software" : ""));
    return true;
}

void Window::Close() {
    // Makes repeated calls harmless, including the one from the destructor; a failed Open has
    // already cleaned up after itself.
    if (!_window) return;
    // Screen must let go of the pointer before the window is destroyed, or its next size query
    // would use a dead window.
    if (_isScreen) Screen::DetachWindow(_window);
    LiveWindows().erase(_id);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    _window = nullptr;
    _context = nullptr;
    _id = 0;
    _softwareGl = false;
    if (_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    _ownsVideo = false;
}

bool Window::IsOpen() const {
    return _window != nullptr;
}

glm::ivec2 Window::LogicalSize() const {
    int w = 0, h = 0;
    if (_window) SDL_GetWindowSize(static_cast<SDL_Window*>(_window), &w, &h);
    return {w, h};
}

glm::ivec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    if (_window) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
    return {w, h};
}

// Drawable pixels per logical unit, from the widths: 2880 over 1440 gives 2. A closed window gives
// 1.
float Window::PixelScale() const {
    glm::ivec2 l = LogicalSize();
    glm::ivec2 d = DrawableSize();
    return l.x > 0 ? static_cast<float>(d.x) / static_cast<float>(l.x) : 1.0f;
}

void Window::SetVSync(bool on) {
    _vsync = on;
    if (_window) SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::MakeCurrent() {
    if (_window) SDL_GL_MakeCurrent(static_cast<SDL_Window*>(_window), static_cast<SDL_GLContext>(_context));
}

void Window::Present() {
    if (_window) SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
}

bool Window::IsAlive(std::uint64_t id) {
    return id != 0 && LiveWindows().count(id) > 0;
}

// Holds the caller until a frame's time has passed since the previous call, and returns the
// seconds between the two. The first call only records the time and returns 0; a target of 0 or
// less measures without waiting.
double FramePacer::Wait(int targetFps) {
    const std::uint64_t freq = SDL_GetPerformanceFrequency();
    std::uint64_t now = SDL_GetPerformanceCounter();
    if (_last == 0) {
        _last = now;
        return 0;
    }
    if (targetFps > 0) {
        const std::uint64_t budget = freq / static_cast<std::uint64_t>(targetFps);
        while (now - _last < budget) {
            // Sleeps to within about a millisecond, then spins, since SDL_Delay may oversleep. At
            // 60 fps and 1,000,000 ticks a second the budget is 16,666 ticks; after 4,000 of them
            // 12 ms are left, so it sleeps 11.
            const std::uint64_t leftMs = (budget - (now - _last)) * 1000 / freq;
            if (leftMs > 1) SDL_Delay(static_cast<Uint32>(leftMs - 1));
            now = SDL_GetPerformanceCounter();
        }
    }
    const double elapsed = static_cast<double>(now - _last) / static_cast<double>(freq);
    // Counting restarts from the actual time, so a late frame is not made up for by shorter ones.
    _last = now;
    return elapsed;
}

}  // namespace mw
