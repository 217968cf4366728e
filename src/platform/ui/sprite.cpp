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
// (and, while the renderer keeps them, uploaded).
std::list<std::shared_ptr<const Sprite>>& KeptSprites() {
    static std::list<std::shared_ptr<const Sprite>> kept;
    return kept;
}

void Keep(const std::shared_ptr<const Sprite>& sprite) {
    auto& kept = KeptSprites();
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (*it == sprite) {
            kept.splice(kept.end(), kept, it);
            return;
        }
    kept.push_back(sprite);
    if (kept.size() > Sprite::kKeptPictures) kept.pop_front();
}

// The picture's pixels, read again from its file; none (with an error line) when the file no longer
// holds a picture of the size its header gave at load.
std::vector<std::uint8_t> Decode(const std::string& file, const std::string& resourcePath, int width,
                                 int height) {
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!data) {
        Log::Error("Sprite : cannot decode \"" + resourcePath + "\": " + stbi_failure_reason());
        return {};
    }
    std::vector<std::uint8_t> pixels;
    if (w == width && h == height)
        pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    else
        Log::Error("Sprite : \"" + resourcePath + "\" changed size since it was loaded");
    stbi_image_free(data);
    return pixels;
}
}  // namespace

void Sprite::ReleaseKept() {
    KeptSprites().clear();
}

std::size_t Sprite::KeptCount() {
    return KeptSprites().size();
}

std::shared_ptr<const Sprite> Sprite::Load(std::string_view resourcePath) {
    auto file = Resources::PathOf(resourcePath, ".png");
    if (!file) {
        Log::Error("Sprite : cannot load \"" + std::string(resourcePath) + "\": no such resource");
        return nullptr;
    }
    std::string key = file->string();
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end())
        if (auto s = it->second.lock()) {
            Keep(s);
            return s;
        }
    int w = 0, h = 0, n = 0;
    if (!stbi_info(key.c_str(), &w, &h, &n)) {
        Log::Error("Sprite : cannot load \"" + std::string(resourcePath) + "\": " + stbi_failure_reason());
        return nullptr;
    }
    auto tex = std::make_shared<CanvasTexture>();
    tex->width = w;
    tex->height = h;
    tex->channels = 4;
    tex->decode = [key, path = std::string(resourcePath), w, h] { return Decode(key, path, w, h); };

    auto sprite = std::make_shared<Sprite>();
    sprite->_texture = std::move(tex);
    sprite->_path = std::string(resourcePath);
    cache[std::move(key)] = sprite;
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
