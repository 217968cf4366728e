/*
 * Answers size queries from one shared state: the attached window's drawable size, asked of SDL at
 * each call so a resize shows at once, or else the virtual size.
 */
#include "platform/render/screen.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace mw {
namespace {
struct ScreenState {
    glm::ivec2 virtualSize{1080, 2340};
    SDL_Window* window = nullptr;
};
ScreenState& State() {
    static ScreenState s;
    return s;
}
glm::ivec2 Size() {
    ScreenState& s = State();
    if (s.window) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(s.window, &w, &h);
        // A zero side falls back to the virtual size, which keeps Aspect from dividing by zero.
        if (w > 0 && h > 0) return {w, h};
    }
    return s.virtualSize;
}
}  // namespace

int Screen::Width() {
    return Size().x;
}
int Screen::Height() {
    return Size().y;
}
float Screen::Aspect() {
    glm::ivec2 s = Size();
    return static_cast<float>(s.x) / static_cast<float>(s.y);
}
void Screen::SetVirtualSize(int width, int height) {
    State().virtualSize = {std::max(1, width), std::max(1, height)};
}
glm::ivec2 Screen::VirtualSize() {
    return State().virtualSize;
}
bool Screen::HasWindow() {
    return State().window != nullptr;
}
void Screen::AttachWindow(void* sdlWindow) {
    State().window = static_cast<SDL_Window*>(sdlWindow);
}
void Screen::DetachWindow(void* sdlWindow) {
    // Closing a window that another has since replaced as the screen leaves the newer one
    // attached.
    if (State().window == sdlWindow) State().window = nullptr;
}

}  // namespace mw
