/*
 * Animates a tapping hand as a pure function of time. OnEnable records the rest position and start
 * time, and Apply asks At for the pose and writes it to the hand and the ring. Poses are computed
 * from the rest position and not from the last frame, so errors do not build up.
 */
#include "screens/game/onboarding_hand.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace mw {

namespace {
constexpr float kMinPeriod = 0.2f;
constexpr float kPressedScale = 0.9f;
constexpr float kRippleFrom = 0.3f;
constexpr float kRippleTo = 1.6f;
constexpr float kRippleAlpha = 0.75f;

float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}
}  // namespace

void OnboardingHand::Describe(TypeBuilder<OnboardingHand>& t) {
    t.Field("Ripple", &OnboardingHand::Ripple);
    t.Field("Period", &OnboardingHand::Period);
    t.Field("Travel", &OnboardingHand::Travel);
}

OnboardingHand::Pose OnboardingHand::At(double seconds, float period) {
    const double cycle = seconds / period;
    // Keeps the fraction of the cycle: 2.75 s at a period of 1.1 is cycle 2.5, so p is 0.5 and the
    // hand is lifting.
    const float p = static_cast<float>(cycle - std::floor(cycle));
    // Down quickly, hold a beat, lift slowly, then rest before the next tap.
    float dip = 0;
    if (p < 0.22f) {
        dip = Smooth(p / 0.22f);
    } else if (p < 0.36f) {
        dip = 1;
    } else if (p < 0.62f) {
        dip = 1 - Smooth((p - 0.36f) / 0.26f);
    }
    // The ripple starts once the hand is fully down and is complete at p 0.82.
    const float ripple = p < 0.22f ? 0.0f : std::min((p - 0.22f) / 0.6f, 1.0f);
    return {dip, ripple};
}

void OnboardingHand::OnEnable() {
    // The negated comparison also catches NaN, which a plain less-than would let through.
    if (!(Period >= kMinPeriod)) {
        Log::Warning("OnboardingHand : period " + std::to_string(Period) + " s is too short; using 1.1 s");
        Period = 1.1f;
    }
    // Recorded once, since enabling again in mid-dip would take the lowered position as rest.
    if (auto* rect = dynamic_cast<RectTransform*>(&GetTransform()); rect && !_restKnown) {
        _rest = rect->AnchoredPosition();
        _restKnown = true;
    }
    _startedAt = Time::UnscaledNow();
    Apply();
}

void OnboardingHand::OnFrame() {
    Apply();
}

void OnboardingHand::Apply() {
    const Pose pose = At(Time::UnscaledNow() - _startedAt, Period);
    if (auto* rect = dynamic_cast<RectTransform*>(&GetTransform())) {
        rect->SetAnchoredPosition(_rest - glm::vec2(0, Travel * pose.dip));
        rect->SetLocalScale(glm::vec3(1 - (1 - kPressedScale) * pose.dip));
    }
    if (Image* ring = Ripple.Get()) {
        ring->GetTransform().SetLocalScale(glm::vec3(kRippleFrom + (kRippleTo - kRippleFrom) * pose.ripple));
        // At ripple 0 the formula would give full strength, showing the ring before the press.
        ring->SetAlpha(pose.ripple > 0 ? kRippleAlpha * (1 - pose.ripple) : 0.0f);
    }
}

}  // namespace mw
