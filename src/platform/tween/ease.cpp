/*
 * Turns normalised time into eased progress, using only the arguments and no stored state.
 * EaseValue clamps the time and picks a formula by the enum value. The three bounce cases share
 * OutBounce, and Flash goes to FlashWave.
 */
#include "platform/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mw {
namespace {

// Four parabolas that meet at 1. As n is d squared, the first reaches 1 at t = 1/d; the next three
// dip to 0.75, 0.9375 and 0.984375 and climb back to 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float FlashWave(float t, float flashes, float period) {
    // The fraction is dropped and at least one leg is made. With 3 flashes at t = 0.5, u is 1.5,
    // so leg 1 is half done and, running backwards, gives 0.5.
    const int n = std::max(1, static_cast<int>(flashes));
    const float u = t * static_cast<float>(n);
    const int leg = std::min(static_cast<int>(u), n - 1);
    const float f = u - static_cast<float>(leg);
    const float wave = leg % 2 == 0 ? f : 1 - f;
    const float p = std::clamp(period, -1.0f, 1.0f);
    // A period of 0.5 lowers the weight from 1 to 0.5 over the run; -0.5 raises it from 0.5 to 1.
    const float weight = p > 0 ? 1 - p * t : p < 0 ? 1 + p * (1 - t) : 1;
    return wave * weight;
}

}  // namespace

float EaseValue(Ease ease, float t, float flashes, float period) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float pi = std::numbers::pi_v<float>;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * pi / 2);
        case Ease::OutSine:
            return std::sin(t * pi / 2);
        case Ease::InOutSine:
            return -(std::cos(pi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // The second half mirrors the first: 0.25 gives 0.125 and 0.75 gives 0.875.
            return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            const float u = 2 - 2 * t;
            return 1 - u * u * u / 2;
        }
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            // Each half runs a whole bounce at double speed, and both give 0.5 where they meet.
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
        case Ease::Flash:
            return FlashWave(t, flashes, period);
        case Ease::Curve:
            return t;
    }
    // Reached only by a value outside the enum, as every named one returns above.
    return t;
}

}  // namespace mw
