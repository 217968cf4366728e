#pragma once
// Screen: the size of the screen as the game sees it, in pixels. With a window open it is the
// window's drawable size (physical pixels on high-DPI displays); headless runs report a fixed virtual
// size (1080 x 2340 unless set). Call from the main thread.
#include <glm/vec2.hpp>

namespace mw {

class Screen {
  public:
    static int Width();
    static int Height();
    // Width / Height as a float.
    static float Aspect();

    // The size reported when no window stands for the screen. Sizes below 1 are clamped to 1.
    static void SetVirtualSize(int width, int height);
    static glm::ivec2 VirtualSize();
    // True while a window stands for the screen.
    static bool HasWindow();

  private:
    friend class Window;
    static void AttachWindow(void* sdlWindow);
    static void DetachWindow(void* sdlWindow);
};

}  // namespace mw
