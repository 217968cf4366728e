#pragma once
// Easing functions over normalised time: 0 at the start, 1 at the end of one loop of a tween.
#include <cstdint>

namespace mw {

enum class Ease : std::uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,  // the default of value tweens
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBounce,
    OutBounce,
    InOutBounce,
    // A triangle wave: `flashes` equal legs that go start -> end -> start ...; an even count ends back
    // at the start. `period` in [-1, 1] fades the flashes out over time (> 0) or in (< 0).
    Flash,
    // A designer curve (AnimationCurve), set with TweenHandle::SetEase(curve).
    Curve,
};

// The eased value at normalised time t (clamped to [0, 1]). Curve answers t (the tween evaluates
// its curve itself).
float EaseValue(Ease ease, float t, float flashes = 1, float period = 0);

}  // namespace mw
