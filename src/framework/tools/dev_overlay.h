#pragma once
// The framework's developer overlays, drawn through the engine's DevGui (development builds only;
// release builds draw nothing). Screen pixels, origin at the bottom left.
#include <string_view>

namespace mw::BaseTemplate {

struct DevOverlay {
    static int ScreenWidth();
    static int ScreenHeight();
    // A small status box; `ok` picks the green or the red state.
    static void StatusBox(float x, float y, float width, float height, bool ok);
    // True once for a press of the button.
    static bool Button(float x, float y, float width, float height, std::string_view text, float fontSize);
};

}  // namespace mw::BaseTemplate
