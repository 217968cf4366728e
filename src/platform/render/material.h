#pragma once
// Material: how a surface looks. A data asset (*.asset.json), shared by every renderer that names
// it; MeshRenderer::MaterialInstance gives a renderer its own copy to change alone.
//   {"type": "Material", "Color": "#3A7BFF", "Shading": "Glossy", "Smoothness": 0.9}
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/asset_database.h"
#include "platform/core/color.h"
#include "platform/core/type_info.h"
#include "platform/render/render_enums.h"

namespace mw {

class Material : public DataAsset {
    MW_ASSET(Material, DataAsset)

  public:
    static void Describe(TypeBuilder<Material>& t);

    Material() = default;
    Material(const Color& color, Shading shading = Shading::Lit) : BaseColor(color), Look(shading) {}

    Color BaseColor = Color::White();  // "Color"; alpha is opacity when Transparent
    Color Emission = Color::Black();   // added light, rgb
    std::string Texture;               // image under assets/ ("textures/wood.png"), multiplies the colour
    Shading Look = Shading::Lit;       // "Shading"
    bool Transparent = false;          // alpha-blended (Glass always is)
    float Smoothness = 0.5f;           // 0..1: highlight size and strength
    float Rim = 0.0f;                  // 0..1: fresnel rim light
    float Reflectivity = 0.0f;         // 0..1: environment-gradient reflection
    SurfacePattern Pattern = SurfacePattern::None;  // white mark in object space, over the colour

    // For tweens and game code.
    Color GetColor() const { return BaseColor; }
    void SetColor(const Color& c) { BaseColor = c; }
    float GetAlpha() const { return BaseColor.a; }
    void SetAlpha(float a) { BaseColor.a = a; }
    Color GetEmission() const { return Emission; }
    void SetEmission(const Color& c) { Emission = c; }

    bool IsTransparent() const { return Transparent || Look == Shading::Glass; }
    // A copy made in code (no asset path).
    std::shared_ptr<Material> Clone() const;

    // The white lit material used where none is set.
    static const std::shared_ptr<Material>& Default();

    // Small id of Texture for batching (0 = none); the same path gives the same id in a process.
    int TextureKey() const;
    // The path of a TextureKey ("" for 0).
    static const std::string& TexturePath(int key);

  private:
    mutable std::string _keyedPath;
    mutable int _textureKey = 0;
};

}  // namespace mw
