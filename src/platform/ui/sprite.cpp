#include "platform/ui/sprite.h"

#include <map>

#include "platform/core/asset_database.h"
#include "platform/core/log.h"

// Static: the renderer may carry its own copy of stb_image.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace mw {

namespace {
std::map<std::string, std::weak_ptr<const Sprite>, std::less<>>& Cache() {
    static std::map<std::string, std::weak_ptr<const Sprite>, std::less<>> cache;
    return cache;
}
}  // namespace

std::shared_ptr<const Sprite> Sprite::Load(std::string_view resourcePath) {
    auto& cache = Cache();
    if (auto it = cache.find(resourcePath); it != cache.end())
        if (auto s = it->second.lock()) return s;

    auto file = Resources::PathOf(resourcePath, ".png");
    if (!file) {
        Log::Error("Sprite : cannot load \"" + std::string(resourcePath) + "\": no such resource");
        return nullptr;
    }
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(file->string().c_str(), &w, &h, &n, 4);
    if (!data) {
        Log::Error("Sprite : cannot load \"" + std::string(resourcePath) + "\": " + stbi_failure_reason());
        return nullptr;
    }
    auto tex = std::make_shared<CanvasTexture>();
    tex->width = w;
    tex->height = h;
    tex->channels = 4;
    tex->pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);

    auto sprite = std::make_shared<Sprite>();
    sprite->_texture = std::move(tex);
    sprite->_path = std::string(resourcePath);
    cache[std::string(resourcePath)] = sprite;
    return sprite;
}

std::shared_ptr<const Sprite> Sprite::FromTexture(std::shared_ptr<const CanvasTexture> texture, glm::vec4 uv,
                                                  std::string name) {
    auto sprite = std::make_shared<Sprite>();
    sprite->_texture = std::move(texture);
    sprite->_uv = uv;
    sprite->_path = std::move(name);
    return sprite;
}

glm::vec2 Sprite::PixelSize() const {
    if (!_texture) return glm::vec2(0);
    return glm::vec2(_texture->width, _texture->height) * glm::abs(glm::vec2(_uv.z - _uv.x, _uv.w - _uv.y));
}

}  // namespace mw
