#pragma once
// RgbaImage: RGBA8 pixels in memory, rows from the top of the picture down.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/color.h"

namespace mw {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool Empty() const { return width <= 0 || height <= 0; }
    // (x, y) from the top left; black transparent outside.
    Color Pixel(int x, int y) const;
    // From the bottom left, as screen points are given.
    Color PixelFromBottom(int x, int y) const { return Pixel(x, height - 1 - y); }
};

// PNG files (stb). False / nullopt with one error line on failure.
bool WritePng(const std::string& file, const RgbaImage& image);
std::optional<RgbaImage> ReadImageFile(const std::string& file);

}  // namespace mw
