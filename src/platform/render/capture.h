#pragma once
// Capture: pictures of the game as PNG files, with a display or off-screen (a hidden GL context is
// made when there is no window). Main thread, between frames or in a late hook.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/color.h"
#include "platform/render/render_quality.h"
#include "platform/render/rgba_image.h"

namespace mw {

class Engine;
class Camera;

class Capture {
  public:
    // Renders the current frame as the screen shows it (cameras, canvas, developer overlays) at the
    // screen's size and writes it to `file` (parent folders are made). False with an error line
    // when there is no GL or the file cannot be written. `quality` picks the look (the full one by
    // default; RenderQuality::Software() for what a window drawn in software shows).
    static bool Screenshot(Engine& engine, const std::string& file, const RenderQuality& quality = {});
    // The same frame in memory; 0 sizes mean the screen's.
    static std::optional<RgbaImage> Frame(Engine& engine, int width = 0, int height = 0,
                                          const RenderQuality& quality = {});
    // One camera alone over a solid background (the camera's own when none is given), drawing only
    // the layers of `cullingMask` when given.
    static std::optional<RgbaImage> CameraImage(Camera& camera, int width, int height,
                                                std::optional<Color> background = std::nullopt,
                                                std::optional<std::uint32_t> cullingMask = std::nullopt);
    // One camera with a transparent background: rendered over black and over white, alpha from the
    // difference (alpha = black.r - white.r + 1, colour = black / alpha).
    static std::optional<RgbaImage> TransparentCameraImage(
        Camera& camera, int width, int height, std::optional<std::uint32_t> cullingMask = std::nullopt);

    // A file name asked for from outside (automation): relative, without "..", ending in ".png";
    // answered as a path under `root`, or nullopt with an error line.
    static std::optional<std::filesystem::path> SafeOutputPath(std::string_view requested,
                                                               const std::filesystem::path& root);
};

}  // namespace mw
