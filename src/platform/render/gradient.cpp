/*
 * Evaluates colour and alpha along a 0..1 parameter from two separate key lists. The constructors
 * pass their lists through SetKeys, which clamps and sorts them; Evaluate relies on that order
 * when it runs Sample once for colour and once for alpha. Both runs share one mode, but the lists
 * may differ in length and times.
 */
#include "platform/render/gradient.h"

#include <algorithm>

namespace mw {

namespace {
// Stable and in place: a gradient has a handful of keys, and std::stable_sort would take a buffer
// from the heap each time a marble is dressed.
template <class Key>
void SortByTime(std::vector<Key>& keys) {
    // Insertion sort: a key moves left only past a strictly later one, so keys with equal times
    // keep their given order.
    for (std::size_t i = 1; i < keys.size(); ++i)
        for (std::size_t j = i; j > 0 && keys[j].time < keys[j - 1].time; --j)
            std::swap(keys[j], keys[j - 1]);
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

template <class K, class V, class Get>
V Sample(const std::vector<K>& keys, float t, GradientMode mode, V fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    // The first key at or after t ends the search. Between keys at 0.2 and 0.6, t = 0.3 gives u =
    // 0.25 in Blend, while Fixed returns the 0.6 key's value. Two keys at 0.5 make a hard step: t
    // = 0.5 takes the first, anything just above starts from the second.
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const K& a = keys[i - 1];
            const K& b = keys[i];
            if (mode == GradientMode::Fixed) return get(b);
            const float span = b.time - a.time;
            const float u = span > 0 ? (t - a.time) / span : 1.0f;
            return get(a) + (get(b) - get(a)) * u;
        }
    }
    // A NaN t fails every comparison above and ends here.
    return get(keys.back());
}

struct Rgb {
    float r, g, b;
    Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator-(const Rgb& o) const { return {r - o.r, g - o.g, b - o.b}; }
    Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
};
}  // namespace

Gradient::Gradient() : Gradient({{Color::White(), 0}, {Color::White(), 1}}, {{1, 0}, {1, 1}}) {}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
                   GradientMode mode)
    : _mode(mode) {
    SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

Gradient Gradient::Constant(const Color& c) {
    // Evaluate ignores a colour key's alpha, so c.a has to go into alpha keys of its own.
    return Gradient({{c, 0}, {c, 1}}, {{c.a, 0}, {c.a, 1}});
}

Gradient Gradient::Between(const Color& a, const Color& b) {
    return Gradient({{a, 0}, {b, 1}}, {{a.a, 0}, {b.a, 1}});
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    // Clamping comes before sorting, so times of -1 and -0.5 both become 0 and stay in the order
    // given.
    for (auto& k : colorKeys) k.time = Clamp01(k.time);
    for (auto& k : alphaKeys) k.time = Clamp01(k.time);
    SortByTime(colorKeys);
    SortByTime(alphaKeys);
    _colorKeys = std::move(colorKeys);
    _alphaKeys = std::move(alphaKeys);
}

Color Gradient::Evaluate(float t) const {
    const Rgb rgb = Sample(_colorKeys, t, _mode, Rgb{1, 1, 1}, [](const GradientColorKey& k) {
        return Rgb{k.color.r, k.color.g, k.color.b};
    });
    const float a = Sample(_alphaKeys, t, _mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {rgb.r, rgb.g, rgb.b, a};
}

bool operator==(const Gradient& x, const Gradient& y) {
    if (x._mode != y._mode || x._colorKeys.size() != y._colorKeys.size() ||
        x._alphaKeys.size() != y._alphaKeys.size())
        return false;
    for (std::size_t i = 0; i < x._colorKeys.size(); ++i)
        if (!(x._colorKeys[i].color == y._colorKeys[i].color) || x._colorKeys[i].time != y._colorKeys[i].time)
            return false;
    for (std::size_t i = 0; i < x._alphaKeys.size(); ++i)
        if (x._alphaKeys[i].alpha != y._alphaKeys[i].alpha || x._alphaKeys[i].time != y._alphaKeys[i].time)
            return false;
    return true;
}

}  // namespace mw
