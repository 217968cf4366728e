// SDL's events translated into the module's own. SDL reports window coordinates (points, origin at the
// top left); the canvas and the picker work in drawable pixels with the origin at the bottom left.
#include <SDL.h>

#include "platform/input/input.h"

namespace mw {

namespace {

// Letters, F keys and the digits 1 to 9 map by offset, which works only while Key lists them in
// SDL's order without gaps: SDL_SCANCODE_C is two past A, so it gives Key::A + 2 = Key::C. The
// rest go through the switch, and a key with no counterpart gives nullopt, which HandleSdlEvent
// drops.
std::optional<Key> KeyOf(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    // SDL orders the digit row 1..9, 0.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        // Key puts Num0 before Num1, so the offset used for 1 to 9 cannot cover zero.
        case SDL_SCANCODE_0:
            return Key::Num0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
        // Both Enter keys give the same Key, so receivers cannot tell them apart.
        case SDL_SCANCODE_KP_ENTER:
            return Key::Enter;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightCtrl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        default:
            return std::nullopt;
    }
}

// One window's size in points and in drawable pixels. Both stay zero when the window id is
// unknown.
struct WindowMetrics {
    glm::vec2 windowSize{0};
    glm::vec2 drawableSize{0};
};

// Asked anew for each event, so a resize or a change of pixel density counts from the next event
// on.
WindowMetrics MetricsOf(Uint32 windowId) {
    WindowMetrics m;
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    if (!w) return m;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    // Without a usable drawable size, points are taken as pixels, which makes the scale 1.
    if (dw <= 0 || dh <= 0) {
        dw = ww;
        dh = wh;
    }
    m.windowSize = {static_cast<float>(ww), static_cast<float>(wh)};
    m.drawableSize = {static_cast<float>(dw), static_cast<float>(dh)};
    return m;
}

// Scales points to pixels and flips y. In an 800x600 window with a 1600x1200 drawable, (100, 50)
// has scale 2 and becomes (200, 1200 - 100) = (200, 1100).
glm::vec2 FromWindowPoint(Uint32 windowId, int x, int y) {
    WindowMetrics m = MetricsOf(windowId);
    // Guards the division below; with no window size the point passes through unscaled and
    // unflipped.
    if (m.windowSize.x <= 0 || m.windowSize.y <= 0) return {static_cast<float>(x), static_cast<float>(y)};
    glm::vec2 scale = m.drawableSize / m.windowSize;
    return {static_cast<float>(x) * scale.x, m.drawableSize.y - static_cast<float>(y) * scale.y};
}

// SDL gives finger positions as fractions of the window, so only the drawable size is needed:
// (0.25, 0.25) on 1600x1200 becomes (400, 900). An unknown window gives (0, 0).
glm::vec2 FromNormalised(Uint32 windowId, float x, float y) {
    WindowMetrics m = MetricsOf(windowId);
    return {x * m.drawableSize.x, (1.0f - y) * m.drawableSize.y};
}

}  // namespace

// The argument must point to an SDL_Event; the void pointer keeps the compiler from checking that.
// Other event types are ignored.
void InputModule::HandleSdlEvent(const void* sdlEvent) {
    if (!sdlEvent) return;
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events too; their mouse copies would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            InjectPointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up,
                          FromWindowPoint(e.button.windowID, e.button.x, e.button.y));
            return;
        case SDL_MOUSEMOTION:
            // Motion is passed on with or without a button held, so Move also reports hovering.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            InjectPointer(PointerPhase::Move, FromWindowPoint(e.motion.windowID, e.motion.x, e.motion.y));
            return;
        case SDL_FINGERDOWN:
            // One finger drives the pointer at a time. Others are ignored until it lifts, and
            // their later motion and release fail the id check below.
            if (_fingerActive) return;
            _fingerActive = true;
            _fingerId = static_cast<std::int64_t>(e.tfinger.fingerId);
            InjectPointer(PointerPhase::Down, FromNormalised(e.tfinger.windowID, e.tfinger.x, e.tfinger.y));
            return;
        case SDL_FINGERMOTION:
            if (!_fingerActive || static_cast<std::int64_t>(e.tfinger.fingerId) != _fingerId) return;
            InjectPointer(PointerPhase::Move, FromNormalised(e.tfinger.windowID, e.tfinger.x, e.tfinger.y));
            return;
        case SDL_FINGERUP:
            if (!_fingerActive || static_cast<std::int64_t>(e.tfinger.fingerId) != _fingerId) return;
            // Frees the pointer for the next finger that goes down. A finger already resting on
            // the screen does not take over, because its press was dropped.
            _fingerActive = false;
            InjectPointer(PointerPhase::Up, FromNormalised(e.tfinger.windowID, e.tfinger.x, e.tfinger.y));
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped so that a held key counts as one press; repeated characters
            // still arrive through SDL_TEXTINPUT.
            if (e.key.repeat) return;
            if (auto key = KeyOf(e.key.keysym.scancode)) InjectKey(*key, e.type == SDL_KEYDOWN);
            return;
        case SDL_TEXTINPUT:
            InjectText(e.text.text);
            return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Releases that happen elsewhere never reach us: let go of everything.
                if (_pointerHeld) InjectPointer(PointerPhase::Up, _position);
                // Goes through InjectKey for each held key, so these releases take the same path
                // as real ones.
                for (int k = 0; k < kKeyCount; ++k)
                    if (_keyHeld[static_cast<std::size_t>(k)]) InjectKey(static_cast<Key>(k), false);
            }
            return;
        default:
            return;
    }
}

}  // namespace mw
