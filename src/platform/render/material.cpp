/*
 * Describes a material's fields for loading under their asset names, copies materials, and numbers
 * texture paths. The numbers come from one table for the whole process, so materials with equal
 * paths share a key. TextureKey adds paths to that table and TexturePath turns a key back into its
 * path.
 */
#include "platform/render/material.h"

#include <map>
#include <vector>

#include "platform/render/render_codecs.h"

namespace mw {

void Material::Describe(TypeBuilder<Material>& t) {
    t.Field("Color", &Material::BaseColor);
    t.Field("Emission", &Material::Emission);
    t.Field("Texture", &Material::Texture);
    t.Field("Shading", &Material::Look);
    t.Field("Transparent", &Material::Transparent);
    t.Field("Smoothness", &Material::Smoothness).Range(0, 1);
    t.Field("Rim", &Material::Rim).Range(0, 1);
    t.Field("Reflectivity", &Material::Reflectivity).Range(0, 1);
    t.Field("Pattern", &Material::Pattern);
}

std::shared_ptr<Material> Material::Clone() const {
    // Copied field by field, so a new field must be added here too; the copy works out its own
    // texture key when asked.
    auto m = std::make_shared<Material>();
    m->BaseColor = BaseColor;
    m->Emission = Emission;
    m->Texture = Texture;
    m->Look = Look;
    m->Transparent = Transparent;
    m->Smoothness = Smoothness;
    m->Rim = Rim;
    m->Reflectivity = Reflectivity;
    m->Pattern = Pattern;
    return m;
}

namespace {
struct TextureTable {
    std::map<std::string, int, std::less<>> ids;
    // Slot 0 holds the empty path, so a path's id is its index and real ids start at 1.
    std::vector<std::string> paths{std::string()};
};
TextureTable& Textures() {
    static TextureTable t;
    return t;
}
}  // namespace

int Material::TextureKey() const {
    // The table is searched only when Texture has changed since the last call.
    if (_keyedPath == Texture) return _textureKey;
    _keyedPath = Texture;
    if (Texture.empty()) return _textureKey = 0;
    TextureTable& t = Textures();
    auto it = t.ids.find(Texture);
    if (it == t.ids.end()) {
        it = t.ids.emplace(Texture, static_cast<int>(t.paths.size())).first;
        t.paths.push_back(Texture);
    }
    return _textureKey = it->second;
}

const std::string& Material::TexturePath(int key) {
    const TextureTable& t = Textures();
    return key > 0 && key < static_cast<int>(t.paths.size()) ? t.paths[key] : t.paths[0];
}

const std::shared_ptr<Material>& Material::Default() {
    static const std::shared_ptr<Material> def = std::make_shared<Material>();
    return def;
}

}  // namespace mw
