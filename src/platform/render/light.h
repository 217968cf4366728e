#pragma once
// Light: a directional light (shining along its transform's forward axis; the first active one casts
// the shadows) or ambient light (added everywhere). Active and enabled lights only; without any,
// the renderer uses a soft default.
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/render/render_enums.h"

namespace mw {

class Light : public Component {
    MW_COMPONENT(Light, Component)

  public:
    static void Describe(TypeBuilder<Light>& t);

    LightType Type = LightType::Directional;
    Color LightColor = Color::White();  // "Color"
    float Intensity = 1;
    bool Shadows = true;
    float ShadowStrength = 0.5f;  // 0 none, 1 black

    Color GetColor() const { return LightColor; }
    void SetColor(const Color& c) { LightColor = c; }
    float GetIntensity() const { return Intensity; }
    void SetIntensity(float i) { Intensity = i; }
};

}  // namespace mw
