#include "platform/gl/gl_overlay.h"

namespace mw {
namespace {
// Constant-initialised, so an overlay installed from another unit's static initialiser sticks.
GlOverlay* gInstalled = nullptr;
}  // namespace

GlOverlay* GlOverlay::Installed() {
    return gInstalled;
}

void GlOverlay::Install(GlOverlay* overlay) {
    gInstalled = overlay;
}

}  // namespace mw
