/*
 * Holds keyframes in time order, evaluates a smooth curve through them and converts curves to and
 * from JSON. The constructor, the factories and Read all go through SetKeys, which together with
 * AddKey keeps the order that the binary search in Evaluate depends on.
 */
#include "platform/tween/animation_curve.h"

#include <algorithm>
#include <cmath>

#include "platform/core/field_codec.h"

namespace mw {

void Keyframe::Describe(TypeBuilder<Keyframe>& t) {
    t.Field("time", &Keyframe::time);
    t.Field("value", &Keyframe::value);
    t.Field("inTangent", &Keyframe::inTangent);
    t.Field("outTangent", &Keyframe::outTangent);
}

namespace {
bool ByTime(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}
}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    SetKeys(std::move(keys));
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Keys at the same time would divide by zero, so they get slope 0. From (0, 0) to (2, 10) the
    // slope is 5.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    _keys = std::move(keys);
    // Keys with equal times stay in the order given, which lets two of them form a jump. Times
    // must not be NaN, because ByTime could not order them.
    std::stable_sort(_keys.begin(), _keys.end(), ByTime);
}

void AnimationCurve::AddKey(const Keyframe& key) {
    // Goes in after keys of the same time, in line with the stable sort.
    _keys.insert(std::upper_bound(_keys.begin(), _keys.end(), key, ByTime), key);
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0;
    if (!(time > _keys.front().time)) return _keys.front().value;  // also NaN
    if (time >= _keys.back().time) return _keys.back().value;
    // First key strictly after `time`; there is one, and one before it.
    auto hi = std::upper_bound(_keys.begin(), _keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k0 = *(hi - 1);
    const Keyframe& k1 = *hi;
    const float dt = k1.time - k0.time;
    if (!(dt > 0)) return k1.value;
    // Besides making the step, this keeps infinite tangents out of the sum below, where infinity
    // times 0 would give NaN.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // Cubic Hermite weights. Tangents are slopes per second, hence the factor dt. For Linear from
    // (0, 0) to (2, 10) at time 1, s is 0.5 and the terms are 0 + 1.25 + 5 - 1.25 = 5.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

void FieldCodec<AnimationCurve, void>::Read(AnimationCurve& v, const nlohmann::json& j, LoadContext& c) {
    const nlohmann::json* keys = &j;
    if (j.is_object()) {
        if (!j.contains("keys")) throw FieldError("expected {\"keys\": [...]}");
        keys = &j["keys"];
    }
    if (!keys->is_array()) throw FieldError("expected an array of keys");
    std::vector<Keyframe> read;
    FieldCodec<std::vector<Keyframe>>::Read(read, *keys, c);
    // Comes before the order check, which NaN times would upset. Tangents are not checked, since
    // Evaluate takes a non-finite one as a step. The curve is set last, so a throw leaves v as it
    // was.
    for (const Keyframe& k : read)
        if (!std::isfinite(k.time) || !std::isfinite(k.value))
            throw FieldError("key time and value must be finite");
    if (!std::is_sorted(read.begin(), read.end(), ByTime))
        c.Error("keys", "keys are not in time order; sorted");
    v.SetKeys(std::move(read));
}

nlohmann::json FieldCodec<AnimationCurve, void>::Write(const AnimationCurve& v, SaveContext& s) {
    return {{"keys", FieldCodec<std::vector<Keyframe>>::Write(v.Keys(), s)}};
}

}  // namespace mw
