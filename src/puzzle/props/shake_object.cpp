/*
 * Jitters an object through a repeating scheduled call. Shake notes the start time and the rest
 * position and schedules Wave; each Wave call places the object afresh from that stored position,
 * so offsets do not add up. The first call after the duration has passed restores the position and
 * cancels the schedule.
 */
#include "puzzle/props/shake_object.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/time/random.h"

namespace mw {

namespace {
// Below this the repeating call would run every frame many times over.
constexpr float kMinFrequency = 0.005f;
}  // namespace

void ShakeObject::Describe(TypeBuilder<ShakeObject>& t) {
    t.Field("_shakeAmount", &ShakeObject::_shakeAmount).Min(0);
    t.Field("_shakeFrequency", &ShakeObject::_shakeFrequency).Min(kMinFrequency);
    t.Field("_shakeCurve", &ShakeObject::_shakeCurve);
    t.Field("_FreezeX", &ShakeObject::_FreezeX);
    t.Field("_FreezeY", &ShakeObject::_FreezeY);
    t.Field("_FreezeZ", &ShakeObject::_FreezeZ);
}

void ShakeObject::Init(float shakeAmount, float shakeFrequency, const AnimationCurve& shakeCurve) {
    _shakeAmount = shakeAmount;
    _shakeFrequency = shakeFrequency;
    _shakeCurve = shakeCurve;
}

void ShakeObject::Shake(float duration) {
    _duration = duration;
    _startTime = Time::Now();
    // This test must come before CancelInvoke: with the call already cancelled, a second Shake
    // would take the displaced position for the rest position.
    if (!IsInvoking(kWave)) _startLocalPos = GetTransform().LocalPosition();
    CancelInvoke(kWave);
    float period = _shakeFrequency;
    // Written as a negation so that NaN is caught too. Init and SetShakeFrequency store their
    // value without applying the minimum given in Describe.
    if (!(period >= kMinFrequency)) {
        Log::Warning("ShakeObject : \"" + Owner().Name() + "\" has a shake frequency below " +
                     std::to_string(kMinFrequency) + " s; using that");
        period = kMinFrequency;
    }
    InvokeRepeating(kWave, 0, period, [this] { Wave(); });
}

void ShakeObject::Wave() {
    // A zero duration ends on the first call.
    const float t = _duration > 0 ? static_cast<float>((Time::Now() - _startTime) / _duration) : 2.0f;
    if (t > 1) {
        GetTransform().SetLocalPosition(_startLocalPos);
        CancelInvoke(kWave);
        return;
    }
    // With an amount of 0.2 and a curve value of 0.5, the offset stays within 0.1 of rest.
    const float strength = _shakeAmount * std::clamp(_shakeCurve.Evaluate(t), 0.0f, 1.0f);
    glm::vec3 offset = Random::InsideUnitSphere() * strength;
    if (_FreezeX) offset.x = 0;
    if (_FreezeY) offset.y = 0;
    if (_FreezeZ) offset.z = 0;
    GetTransform().SetLocalPosition(_startLocalPos + offset);
}

void ShakeObject::OnFrame() {
    if (!BuildFlavour::IsDevelopment()) return;
    if (GetEngine().GetModule<InputModule>().KeyDown(Key::A)) Shake(3);
}

}  // namespace mw
