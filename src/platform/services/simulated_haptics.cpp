/*
 * Records each haptic pulse while haptics are enabled and then passes it to the _rumble callback
 * as two motor strengths and a duration in milliseconds. Play uses fixed strengths per kind, while
 * PlayTransient derives them from its arguments. Recording comes first and does not depend on the
 * callback, which may be empty.
 */
#include "platform/services/simulated_haptics.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/services/event_recorder.h"

namespace mw {

const char* ToString(HapticKind kind) {
    switch (kind) {
        case HapticKind::Success:
            return "success";
        case HapticKind::Failure:
            return "failure";
        case HapticKind::LightImpact:
            return "light_impact";
        case HapticKind::RigidImpact:
            return "rigid_impact";
        case HapticKind::HeavyImpact:
            return "heavy_impact";
    }
    return "unknown";
}

SimulatedHaptics::SimulatedHaptics(EventRecorder& recorder, Rumble rumble)
    : _recorder(recorder), _rumble(std::move(rumble)) {
    // Haptics record at every launch: the first must not allocate in play.
    _recorder.ReserveWords();
}

void SimulatedHaptics::Play(HapticKind kind) {
    // Disabled haptics leave no record either.
    if (!_enabled) return;
    _recorder.RecordWords("pulse", {"kind", ToString(kind)});
    if (!_rumble) return;
    // Rough feel of each kind on a controller's two motors.
    switch (kind) {
        case HapticKind::Success:
            _rumble(0.3f, 0.6f, 60);
            break;
        case HapticKind::Failure:
            _rumble(0.8f, 0.4f, 150);
            break;
        case HapticKind::LightImpact:
            _rumble(0.0f, 0.3f, 20);
            break;
        case HapticKind::RigidImpact:
            _rumble(0.0f, 0.7f, 25);
            break;
        case HapticKind::HeavyImpact:
            _rumble(0.9f, 0.5f, 50);
            break;
    }
}

void SimulatedHaptics::PlayTransient(float intensity, float sharpness) {
    if (!_enabled) return;
    // NaN and both infinities become 0, since std::clamp cannot bring NaN into range; 1.5 becomes
    // 1.
    auto clamp01 = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    const float i = clamp01(intensity), s = clamp01(sharpness);
    // NaN differs from everything, so it triggers the warning too.
    if ((i != intensity || s != sharpness) && !_warnedRange) {
        _warnedRange = true;
        Log::Warning("SimulatedHaptics : transient intensity and sharpness must be within 0..1; clamped");
    }
    _recorder.RecordWords("transient", {"intensity", nullptr, i}, {"sharpness", nullptr, s});
    // Sharpness shifts strength from the low motor to the high one while the sum stays at the
    // intensity: 0.8 with sharpness 0.25 gives 0.6 low and 0.2 high.
    if (_rumble) _rumble(i * (1 - s), i * s, 30);
}

}  // namespace mw
