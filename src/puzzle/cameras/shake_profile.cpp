/*
 * Describes the shake assets' fields and repairs bad numbers once an asset is loaded, so that one
 * faulty value costs a log line and not the whole profile.
 */
#include "puzzle/cameras/shake_profile.h"

#include <cmath>

#include "platform/core/field_codec.h"
#include "platform/core/log.h"

namespace mw::BaseTemplate {

namespace {

void Check(float& value, float fallback, const char* field, const std::string& path) {
    // NaN and the infinities fail the first test and negatives the second; 0 is accepted.
    if (std::isfinite(value) && value >= 0) return;
    Log::Error("ShakeProfile : " + (path.empty() ? std::string("(made in code)") : path) + ": " + field +
               " must be a number of 0 or more; using " + std::to_string(fallback));
    value = fallback;
}

}  // namespace

void ShakeProfile::Describe(TypeBuilder<ShakeProfile>& t) {
    t.Field("ShakeDuration", &ShakeProfile::ShakeDuration).Min(0);
    t.Field("ShakeAmplitude", &ShakeProfile::ShakeAmplitude).Min(0);
    t.Field("ShakeFrequency", &ShakeProfile::ShakeFrequency).Min(0);
    t.Field("IsFadingOut", &ShakeProfile::IsFadingOut);
}

void ShakeProfile::OnLoaded() {
    // A fresh object carries the header's initial values, so the fallbacks follow any change made
    // there. Fields are repaired one by one: a duration of -2 becomes 1 while a valid amplitude of
    // 0.3 stays.
    const ShakeProfile defaults;
    Check(ShakeDuration, defaults.ShakeDuration, "ShakeDuration", AssetPath());
    Check(ShakeAmplitude, defaults.ShakeAmplitude, "ShakeAmplitude", AssetPath());
    Check(ShakeFrequency, defaults.ShakeFrequency, "ShakeFrequency", AssetPath());
}

void ShakeProfileID::Describe(TypeBuilder<ShakeProfileID>& t) {
    t.Field("ID", &ShakeProfileID::ID);
    t.Field("Profile", &ShakeProfileID::Profile);
}

}  // namespace mw::BaseTemplate
