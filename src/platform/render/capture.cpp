/*
 * Takes pictures through the engine's Renderer module and hands them back in memory or writes them
 * as PNG. Screenshot builds on Frame, and TransparentCameraImage on two CameraImage calls whose
 * results it compares pixel by pixel. A picture that could not be made travels up as an empty
 * optional. SafeOutputPath stands apart: it checks a requested name and does not write.
 */
#include "platform/render/capture.h"

#include "platform/core/confined_path.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"

namespace mw {

std::optional<RgbaImage> Capture::Frame(Engine& engine, int width, int height, const RenderQuality& quality) {
    return engine.GetModule<Renderer>().RenderFrameToImage(width, height, quality);
}

bool Capture::Screenshot(Engine& engine, const std::string& file, const RenderQuality& quality) {
    std::optional<RgbaImage> img = Frame(engine, Screen::Width(), Screen::Height(), quality);
    if (!img) {
        Log::Error("Capture : no picture for \"" + file + "\" (no GL context)");
        return false;
    }
    const std::filesystem::path path(file);
    if (path.has_parent_path()) {
        std::error_code ec;
        // The error code keeps this from throwing and is not looked at; if the folder is missing,
        // the write below decides the result.
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    if (!WritePng(file, *img)) return false;
    Log::Info("Capture : wrote " + file);
    return true;
}

std::optional<RgbaImage> Capture::CameraImage(Camera& camera, int width, int height,
                                              std::optional<Color> background,
                                              std::optional<std::uint32_t> cullingMask) {
    CameraRenderOptions o;
    o.clearColor = background;
    o.cullingMask = cullingMask;
    return camera.GetEngine().GetModule<Renderer>().RenderCameraToImage(camera, width, height, o);
}

std::optional<RgbaImage> Capture::TransparentCameraImage(Camera& camera, int width, int height,
                                                         std::optional<std::uint32_t> cullingMask) {
    // A pixel of colour C and coverage a shows a * C over black and a * C + (1 - a) * 255 over
    // white, so the difference gives a. Both pictures share size and mask, so one index fits both.
    auto black = CameraImage(camera, width, height, Color::Black(), cullingMask);
    if (!black) return std::nullopt;
    auto white = CameraImage(camera, width, height, Color::White(), cullingMask);
    if (!white) return std::nullopt;
    RgbaImage out = *black;
    for (std::size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
        // Red alone is compared. Black 40 and white 193 give -153 / 255 + 1 = 0.4, and the colour
        // becomes 40 / 0.4 = 100.
        const float alpha = std::clamp((black->rgba[i] - white->rgba[i]) / 255.0f + 1.0f, 0.0f, 1.0f);
        // Nothing covers this pixel, and dividing by its alpha would fail.
        if (alpha <= 0) {
            out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = out.rgba[i + 3] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c)
            out.rgba[i + c] =
                static_cast<std::uint8_t>(std::clamp(black->rgba[i + c] / alpha, 0.0f, 255.0f) + 0.5f);
        out.rgba[i + 3] = static_cast<std::uint8_t>(alpha * 255.0f + 0.5f);
    }
    return out;
}

std::optional<std::filesystem::path> Capture::SafeOutputPath(std::string_view requested,
                                                             const std::filesystem::path& root) {
    std::string why;
    // The comparison is case-sensitive, so "a.PNG" is refused. ConfinePath runs after this test
    // passes and puts its own reason in why.
    if (!std::string_view(requested).ends_with(".png")) {
        why = "the name must end in .png";
    } else if (auto path = ConfinePath(root, requested, why)) {
        return path;
    }
    std::string shown(requested);
    // A NUL inside the name could cut the log line short where it is handled as a C string.
    std::replace(shown.begin(), shown.end(), '\0', '?');
    Log::Error("Capture : refused file \"" + shown + "\": " + why);
    return std::nullopt;
}

}  // namespace mw
