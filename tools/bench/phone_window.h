#pragma once
// The window the drawing benchmarks open: the phone reference of 1080 x 2340 pixels, one window pixel
// a framebuffer pixel, no vsync (a frame is timed, not paced), a size that stays put.
#include "platform/render/window.h"

namespace bench {

inline mw::WindowSettings PhoneWindowSettings() {
    mw::WindowSettings ws;
    ws.width = 1080;
    ws.height = 2340;
    ws.highDpi = false;
    ws.vsync = false;
    ws.resizable = false;
    return ws;
}

}  // namespace bench
