#pragma once
// Window: one SDL window with an OpenGL 3.3 core context (OpenGL ES 3 where only that exists).
// Portrait 9:19.5 by default, resizable and high-DPI aware. A hidden window on SDL's off-screen
// video driver serves rendering without a display. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

namespace mw {

struct WindowSettings {
    std::string title = "Marbleway";
    // Logical size (points); the drawable size is larger on high-DPI displays.
    int width = 450;
    int height = 975;
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;
    // No visible window: off-screen rendering only.
    bool hidden = false;
    // Use SDL's off-screen video driver (no display needed). Also chosen when no display is found.
    bool offscreenDriver = false;
    // The window's size is what Screen reports while it is open.
    bool isScreen = true;
};

class Window {
  public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and its GL context and makes the context current. False, with an error line,
    // when SDL or GL cannot give one (the window then stays closed).
    bool Open(const WindowSettings& settings = {});
    void Close();
    bool IsOpen() const;

    glm::ivec2 LogicalSize() const;
    // Size of the default framebuffer in pixels.
    glm::ivec2 DrawableSize() const;
    // Drawable pixels per logical point.
    float PixelScale() const;
    void SetVSync(bool on);
    bool VSync() const { return _vsync; }
    bool IsGles() const { return _gles; }
    // The context is drawn by the CPU (llvmpipe, softpipe, SwiftShader): the renderer then draws a
    // lighter frame. MW_SOFTWARE_GL=0 or 1 overrides what the driver's name says.
    bool SoftwareGl() const { return _softwareGl; }
    // "offscreen", "x11", "wayland", ...
    const std::string& VideoDriver() const { return _driver; }

    void MakeCurrent();
    void Present();

    // SDL_Window* and SDL_GLContext, for the window loop, input and overlays.
    void* NativeWindow() const { return _window; }
    void* NativeContext() const { return _context; }

    // A process-unique id; IsAlive tells whether the window (and its GL objects) still exist.
    std::uint64_t Id() const { return _id; }
    static bool IsAlive(std::uint64_t id);

  private:
    void* _window = nullptr;
    void* _context = nullptr;
    bool _vsync = false;
    bool _gles = false;
    bool _softwareGl = false;
    bool _isScreen = false;
    bool _ownsVideo = false;
    std::string _driver;
    std::uint64_t _id = 0;
};

// Paces a window loop to a target frame rate on real time (display code only, never game logic).
class FramePacer {
  public:
    // Sleeps until 1/targetFps seconds passed since the previous call (no wait for fps <= 0) and
    // returns the real seconds since the previous call (0 on the first).
    double Wait(int targetFps);

  private:
    std::uint64_t _last = 0;
};

}  // namespace mw
