#pragma once
// DevGui: immediate-mode developer overlays (boxes, labels, buttons) over the screen, drawn with
// Dear ImGui in development builds only (BuildFlavour::IsDevelopment()). Call every frame, from any
// hook; what was called during a frame is drawn at that frame's render. Rectangles are screen pixels
// with the origin at the bottom left. Release builds accept the calls and do nothing.
//
// Headless, nothing is drawn and Button answers false, but every frame's items are recorded, so
// tests and automation can read them (LastFrameItems) and press a button by its text (PressButton).
// A click on a drawn button is answered by that button's call in the next frame.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mw {

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
};

enum class DevGuiItemKind { Box, Label, Button };

struct DevGuiItem {
    DevGuiItemKind kind = DevGuiItemKind::Label;
    ScreenRect rect;
    std::string text;
    float fontSize = 0;    // pixels; 0 = the default
    bool pressed = false;  // buttons: what the call answered
};

class DevGui {
  public:
    // A filled box with its text at the top centre.
    static void Box(const ScreenRect& rect, std::string_view text, float fontSize = 0);
    static void Label(const ScreenRect& rect, std::string_view text, float fontSize = 0);
    // True once for a click (or a scripted press) on a button with this text.
    static bool Button(const ScreenRect& rect, std::string_view text, float fontSize = 0);

    // The items of the latest frame that called any of the above in the running engine (empty
    // once a frame passes without calls). Not kept in release builds.
    static std::span<const DevGuiItem> LastFrameItems();
    // The next Button call with exactly this text (during the next frame) answers true.
    static void PressButton(std::string_view text);

    // Overlays are shown: a development build.
    static bool Enabled();
    static void SetFrameTimeVisible(bool visible);
    static void SetDefaultFontSize(float pixels);

    // Windowed runs: feed every SDL_Event (as const void*) so buttons can be clicked. True when
    // the pointer is over a developer button (the game should ignore that press).
    static bool ProcessEvent(const void* sdlEvent);
    static bool WantsPointer();
};

// Registers the automation commands "devgui_items" and "devgui_press".
void RegisterDevGuiCommands();

}  // namespace mw
