#pragma once
// Internal: the renderer's door to the overlays' GL side. Not for game code.
#include <cstdint>

namespace mw::devgui_detail {

// Draws the current frame's overlays with ImGui into the bound framebuffer of `width` x `height`
// pixels. `contextId` names the current GL context (Window::Id()). Returns the draws issued.
int Render(std::uint64_t contextId, bool gles, int width, int height, float unscaledDelta);
// Frees ImGui's GL objects of `contextId`; `contextCurrent` says whether that context is current
// (if not, they are forgotten and ImGui starts afresh).
void ReleaseGpu(std::uint64_t contextId, bool contextCurrent);

}  // namespace mw::devgui_detail
