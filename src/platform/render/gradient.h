#pragma once
// Colour and alpha over a 0..1 parameter (a trail's length, a particle's life), and min/max value
// ranges. Plain records; their JSON forms are in render_codecs.h.
#include <vector>

#include "platform/core/color.h"

namespace mw {

struct GradientColorKey {
    Color color = Color::White();  // alpha ignored
    float time = 0;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

enum class GradientMode { Blend, Fixed };

class Gradient {
  public:
    // White, opaque.
    Gradient();
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
             GradientMode mode = GradientMode::Blend);
    static Gradient Constant(const Color& c);
    // From `a` at 0 to `b` at 1, alpha included.
    static Gradient Between(const Color& a, const Color& b);

    // Keys are sorted by time; empty key lists mean white and opaque. Times are clamped to [0, 1].
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& ColorKeys() const { return _colorKeys; }
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return _alphaKeys; }
    GradientMode Mode() const { return _mode; }
    void SetMode(GradientMode mode) { _mode = mode; }

    // t outside [0, 1] takes the end values. No allocation.
    Color Evaluate(float t) const;

    friend bool operator==(const Gradient&, const Gradient&);

  private:
    std::vector<GradientColorKey> _colorKeys;
    std::vector<GradientAlphaKey> _alphaKeys;
    GradientMode _mode = GradientMode::Blend;
};

// A value picked between min and max (uniformly, or by a parameter).
struct FloatRange {
    float min = 0;
    float max = 0;
    FloatRange() = default;
    FloatRange(float v) : min(v), max(v) {}
    FloatRange(float lo, float hi) : min(lo), max(hi) {}
    float Lerp(float t) const { return min + (max - min) * t; }
    friend bool operator==(const FloatRange&, const FloatRange&) = default;
};

}  // namespace mw
