#include "platform/ui/sprite.h"

#include <list>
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
// By the file's full path: two asset folders (tests, tools) may hold different pictures under one
// resource path.
std::map<std::string, std::weak_ptr<const Sprite>, std::less<>>& Cache() {
    static std::map<std::string, std::weak_ptr<const Sprite>, std::less<>> cache;
    return cache;
}

// The pictures loaded last, newest at the back, held so that the next scene's load finds them
// decoded.
struct Kept {
    std::list<std::shared_ptr<const Sprite>> sprites;
    std::size_t bytes = 0;
};
Kept& KeptSprites() {
    static Kept kept;
    return kept;
}

std::size_t BytesOf(const Sprite& s) {
    return s.Texture() ? s.Texture()->pixels.size() : 0;
}

void Keep(const std::shared_ptr<const Sprite>& sprite) {
    Kept& kept = KeptSprites();
    for (auto it = kept.sprites.begin(); it != kept.sprites.end(); ++it)
        if (*it == sprite) {
            kept.sprites.splice(kept.sprites.end(), kept.sprites, it);
            return;
        }
    const std::size_t bytes = BytesOf(*sprite);
    if (bytes > Sprite::kKeptBytes) return;
    kept.sprites.push_back(sprite);
    kept.bytes += bytes;
    while (kept.bytes > Sprite::kKeptBytes && !kept.sprites.empty()) {
        kept.bytes -= BytesOf(*kept.sprites.front());
        kept.sprites.pop_front();
    }
}
}  // namespace

void Sprite::ReleaseKept() {
    Kept& kept = KeptSprites();
    kept.sprites.clear();
    kept.bytes = 0;
}

std::size_t Sprite::KeptBytes() {
    return KeptSprites().bytes;
}

std::shared_ptr<const Sprite> Sprite::Load(std::string_view resourcePath) {
    auto file = Resources::PathOf(resourcePath, ".png");
    if (!file) {
        Log::Error("Sprite : cannot load \"" + std::string(resourcePath) + "\": no such resource");
        return nullptr;
    }
    const std::string key = file->string();
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end())
        if (auto s = it->second.lock()) {
            Keep(s);
            return s;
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
    cache[key] = sprite;
    Keep(sprite);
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
