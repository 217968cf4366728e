#pragma once
// What the canvas hands the renderer each frame: screen-space 2D commands in drawing order (first is
// at the back). Screen pixels, origin at the bottom left. The UI layer fills it; the renderer draws it
// after the 3D scene and before developer overlays. Simulated service screens (ads, dialogs) append
// to the same list after the canvas.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/color.h"

namespace mw {

// CPU-side pixels the renderer uploads once per `version` change (font atlases, sprites), first row
// at the top of the picture. Pictures read from files hold no pixels: `decode` gives them for each
// upload, and they are dropped once uploaded (the driver keeps its own copy), so a picture costs
// memory only once drawn, and a headless run never decodes one.
struct CanvasTexture {
    int width = 0;
    int height = 0;
    int channels = 4;  // 1 (alpha only, e.g. glyph atlas) or 4 (RGBA8)
    std::vector<std::uint8_t> pixels;
    // Used when `pixels` is empty: width x height x channels bytes, or none when the source cannot
    // be read any more (the picture is then drawn transparent).
    std::function<std::vector<std::uint8_t>()> decode;
    std::uint64_t version = 1;
};

enum class CanvasFill : std::uint8_t { None, Horizontal, Radial360 };

struct CanvasCommand {
    // The quad: centre, size, rotation (radians, counter-clockwise) in screen pixels.
    glm::vec2 center{0};
    glm::vec2 size{0};
    float rotation = 0;
    Color color = Color::White();
    // Rounded-rectangle corner radius in pixels (size/2 on both axes gives a circle). Drawn without a
    // texture, anti-aliased.
    float cornerRadius = 0;
    // Optional texture with the quad's uv rectangle in image space: (u0, v0) is sampled at the quad's
    // top-left corner and (u1, v1) at its bottom-right; v = 0 is the first row of `pixels`.
    std::shared_ptr<const CanvasTexture> texture;
    glm::vec4 uv{0, 0, 1, 1};
    // Partial fill (images with fill amount): the part beyond `fillAmount` is not drawn.
    CanvasFill fill = CanvasFill::None;
    float fillAmount = 1;
    bool fillFromEnd = false;  // horizontal: fill from the right; radial: clockwise
    // Pixel clip rectangle (min x, min y, max x, max y); zero size means no clip (scroll views).
    glm::vec4 clip{0};
};

struct CanvasDrawList {
    std::vector<CanvasCommand> commands;
    void Clear() { commands.clear(); }
};

}  // namespace mw
