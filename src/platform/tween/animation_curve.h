#pragma once
// AnimationCurve: a designer curve of keyframes (time, value, in and out tangents), evaluated like an
// engine animation curve: cubic Hermite between neighbouring keys, clamped to the first and last
// key's value outside them. A non-finite tangent on either side of a segment holds the left key's
// value over it (a step). Used by animator clips, tween eases and designer-tuned values.
//
// JSON: {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 2}, ...]} (or just the array).
// Keys are kept sorted by time; a file with keys out of order is sorted with one error line.
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/type_info.h"

namespace mw {

class LoadContext;
class SaveContext;

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key (value per second)
    float outTangent = 0;  // slope leaving the key
    static void Describe(TypeBuilder<Keyframe>& t);
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    // Sorts the keys by time (stable).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);
    // Flat tangents at both ends: slow in, slow out.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // 0 for a curve without keys.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& Keys() const { return _keys; }
    void SetKeys(std::vector<Keyframe> keys);
    void AddKey(const Keyframe& key);
    bool Empty() const { return _keys.empty(); }
    float FirstTime() const { return _keys.empty() ? 0 : _keys.front().time; }
    float LastTime() const { return _keys.empty() ? 0 : _keys.back().time; }

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

  private:
    std::vector<Keyframe> _keys;
};

template <class T, class Enable>
struct FieldCodec;

template <>
struct FieldCodec<AnimationCurve, void> {
    static void Read(AnimationCurve& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json Write(const AnimationCurve& v, SaveContext& s);
};

}  // namespace mw
