#pragma once
// RenderQuality: how much of the full look one frame draws. A window whose GL is drawn by the CPU
// (Window::SoftwareGl: llvmpipe on a desktop without a GPU, SwiftShader in a browser without one)
// draws RenderSettings::softwareWindow so that play keeps its frame rate; every other frame, and
// every off-screen capture, draws the full look.
#include <algorithm>
#include <cmath>

namespace mw {

struct RenderQuality {
    // At most this many pixels are drawn (0: all); a larger target is drawn smaller and scaled up
    // to fill it, which caps the device pixel ratio a phone's browser asks for.
    int maxPixels = 0;
    int shadowMapSize = 0;       // 0: RenderSettings::shadowMapSize
    bool lighterMeshes = false;  // meshes that have a lighter version (the marbles' sphere) draw it
    bool oneGlassPass = false;   // glass draws its near side only, not its inside walls first
    // One unfiltered shadow tap a pixel rather than nine filtered, no studio window in reflections,
    // and matte surfaces lit at their vertices, without highlights.
    bool lightLook = false;
    // A camera gradient with no opaque mesh in front of it (the splash) is drawn by the canvas
    // program in the canvas's state: a software GL compiles every program and state it meets, and a
    // frame with no meshes then needs one of each.
    bool gradientByCanvas = false;

    // The size a width x height target is drawn at (never larger, never below 1 x 1).
    void DrawnSize(int width, int height, int& drawnWidth, int& drawnHeight) const {
        drawnWidth = width;
        drawnHeight = height;
        const double pixels = static_cast<double>(width) * height;
        if (maxPixels <= 0 || pixels <= maxPixels) return;
        const double scale = std::sqrt(maxPixels / pixels);
        drawnWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
        drawnHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
    }

    // What a window drawn in software draws.
    static RenderQuality Software() {
        RenderQuality q;
        // Half the width and height of a 1080 x 2340 phone: an even scale up, and a quarter of the
        // pixels a CPU shades.
        q.maxPixels = 540 * 1170;
        q.shadowMapSize = 512;
        q.lighterMeshes = true;
        q.oneGlassPass = true;
        q.lightLook = true;
        q.gradientByCanvas = true;
        return q;
    }
};

}  // namespace mw
