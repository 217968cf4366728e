#pragma once
// Sprite: a picture for images: a CanvasTexture (RGBA8) and the part of it to show. Loaded from PNG
// files under assets/resources ("sprites/coin" reads assets/resources/sprites/coin.png). Loading
// reads only the file's header; the pixels are decoded when the renderer uploads the picture, the
// first time it is drawn, and are not kept (see CanvasTexture). One Sprite per file while any image
// uses it, and the pictures used last (up to kKeptPictures) stay loaded across scene loads, so the
// next scene finds them uploaded, until ReleaseKept (the application's quit).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/ui/canvas_draw_list.h"

namespace mw {

class Sprite {
  public:
    // nullptr, with an error line "Sprite : ...", when the path leaves the resources folder, the file
    // is missing or it is not an image stb_image reads.
    static std::shared_ptr<const Sprite> Load(std::string_view resourcePath);
    // More than the game ships; what a scene needs again after a load stays ready.
    static constexpr std::size_t kKeptPictures = 256;
    // Drops the pictures kept across loads (those images still use stay).
    static void ReleaseKept();
    // Pictures kept across loads now.
    static std::size_t KeptCount();
    // A sprite over pixels made in code (captures, generated art). `uv` is (u0, v0, u1, v1), v0 the top.
    static std::shared_ptr<const Sprite> FromTexture(std::shared_ptr<const CanvasTexture> texture,
                                                     glm::vec4 uv = {0, 0, 1, 1}, std::string name = {});

    const std::shared_ptr<const CanvasTexture>& Texture() const { return _texture; }
    glm::vec4 Uv() const { return _uv; }
    // Size in pixels of the shown part.
    glm::vec2 PixelSize() const;
    // Resource path it was loaded from, or the name given.
    const std::string& Path() const { return _path; }

  private:
    std::shared_ptr<const CanvasTexture> _texture;
    glm::vec4 _uv{0, 0, 1, 1};
    std::string _path;
};

using SpriteRef = std::shared_ptr<const Sprite>;

}  // namespace mw
