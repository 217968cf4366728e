#pragma once
// JSON forms of the render value types, for Describe bodies that use them. Include after (or instead
// of) "platform/core/field_codec.h" in the .cpp holding the Describe.
//   Gradient:   {"ColorKeys": [{"Color": "#FF0000", "Time": 0}, ...], "AlphaKeys": [{"Alpha": 1,
//               "Time": 0}, ...], "Mode": "Blend"}, or one colour (constant), or an array of colours
//               spread evenly from 0 to 1 (their alpha gives the alpha keys).
//   FloatRange: a number, [min, max] or {"Min": .., "Max": ..}.
#include "platform/core/field_codec.h"
#include "platform/render/gradient.h"
#include "platform/render/render_enums.h"

namespace mw {

template <>
struct FieldCodec<Gradient> {
    static void Read(Gradient& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json Write(const Gradient& v, SaveContext& s);
};

template <>
struct FieldCodec<FloatRange> {
    static void Read(FloatRange& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json Write(const FloatRange& v, SaveContext& s);
};

template <>
struct EnumNames<Shading> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"Lit", "Glossy", "Glass", "Unlit"};
    static constexpr long long values[] = {0, 1, 2, 3};
};
template <>
struct EnumNames<SurfacePattern> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"None", "Dots", "FlatDots"};
    static constexpr long long values[] = {0, 1, 2};
};
template <>
struct EnumNames<CameraClear> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"Color", "Gradient", "DepthOnly", "Nothing"};
    static constexpr long long values[] = {0, 1, 2, 3};
};
template <>
struct EnumNames<LightType> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"Directional", "Ambient"};
    static constexpr long long values[] = {0, 1};
};
template <>
struct EnumNames<BlendStyle> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"Cut", "EaseInOut", "Linear", "EaseIn", "EaseOut"};
    static constexpr long long values[] = {0, 1, 2, 3, 4};
};
template <>
struct EnumNames<ParticleShape> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"Point", "Sphere", "Hemisphere", "Cone"};
    static constexpr long long values[] = {0, 1, 2, 3};
};
template <>
struct EnumNames<ParticleStopAction> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"None", "Disable", "Destroy"};
    static constexpr long long values[] = {0, 1, 2};
};
template <>
struct EnumNames<GradientMode> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"Blend", "Fixed"};
    static constexpr long long values[] = {0, 1};
};

}  // namespace mw
