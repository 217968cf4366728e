/*
 * A plain RGBA value, opaque white by default, blended by channel and handed to GLM as a vector.
 */
#pragma once
#include <glm/vec4.hpp>

namespace mw {

// Linear RGBA colour, components 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // Alpha blends like the rest; t is not clamped, so 0 to 1 at t = 1.5 gives 1.5.
    static Color Lerp(const Color& a, const Color& b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    glm::vec4 ToVec4() const { return {r, g, b, a}; }
    // Compares floats exactly, without tolerance.
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace mw
