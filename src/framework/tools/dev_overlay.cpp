#include "framework/tools/dev_overlay.h"

#include "platform/devgui/dev_gui.h"
#include "platform/render/screen.h"

namespace mw::BaseTemplate {

int DevOverlay::ScreenWidth() {
    return Screen::Width();
}
int DevOverlay::ScreenHeight() {
    return Screen::Height();
}

void DevOverlay::StatusBox(float x, float y, float width, float height, bool ok) {
    // DevGui boxes have one fill colour, so the state is carried by the box's text: the box is too
    // small to show it, but tests and the driver read it, and a coloured fill can replace it once
    // DevGui takes one.
    DevGui::Box(ScreenRect{x, y, width, height}, ok ? "green" : "red", 6);
}

bool DevOverlay::Button(float x, float y, float width, float height, std::string_view text, float fontSize) {
    return DevGui::Button(ScreenRect{x, y, width, height}, text, fontSize);
}

}  // namespace mw::BaseTemplate
