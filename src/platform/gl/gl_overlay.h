#pragma once
// A layer drawn over the renderer's finished frame in the same GL context (the developer overlays).
// The renderer reaches it only through this slot, so render/ and devgui/ need not include each other.
#include <cstdint>

namespace mw {

class GlOverlay {
  public:
    virtual ~GlOverlay() = default;
    // Draws into the bound framebuffer of `width` x `height` pixels; `contextId` names the current
    // GL context (Window::Id()). Returns the draws issued.
    virtual int Draw(std::uint64_t contextId, bool gles, int width, int height, float unscaledDelta) = 0;
    // Frees the GL objects of `contextId`; `contextCurrent` says whether that context is current (if
    // not, they are forgotten and the overlay starts afresh).
    virtual void ReleaseGpu(std::uint64_t contextId, bool contextCurrent) = 0;

    // The overlay the renderer draws, or null. Filled once during start-up; main thread only.
    static GlOverlay* Installed();
    static void Install(GlOverlay* overlay);
};

}  // namespace mw
