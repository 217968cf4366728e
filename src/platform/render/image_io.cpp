// stb's implementations live here, static to this file so other folders may compile their own.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "platform/core/log.h"
#include "platform/render/rgba_image.h"

namespace mw {

// Pixels are four bytes each, row after row with no padding: in a picture 4 wide, (1, 2) starts at
// byte (2 * 4 + 1) * 4 = 36. Coordinates outside the picture give Color::Clear().
Color RgbaImage::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

bool WritePng(const std::string& file, const RgbaImage& image) {
    // stb reads width * height * 4 bytes without knowing the buffer's length, so a short buffer
    // must be turned away first. The cast makes the product size_t rather than int.
    if (image.Empty() || image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
        Log::Error("Capture : no picture to write to \"" + file + "\"");
        return false;
    }
    if (!stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        Log::Error("Capture : cannot write \"" + file + "\"");
        return false;
    }
    return true;
}

std::optional<RgbaImage> ReadImageFile(const std::string& file) {
    int w = 0, h = 0, n = 0;
    // The last argument makes stb expand every file to four channels; n only receives the file's
    // own count.
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!data) {
        Log::Error("RgbaImage : cannot read \"" + file +
                   "\": " + (stbi_failure_reason() ? stbi_failure_reason() : "?"));
        return std::nullopt;
    }
    RgbaImage img;
    img.width = w;
    img.height = h;
    // The pixels are copied because stb owns its buffer, which must go back through
    // stbi_image_free.
    img.rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return img;
}

}  // namespace mw
