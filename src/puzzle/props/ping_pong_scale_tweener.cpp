/*
 * Pulses an object's scale by letting each finished tween start the next. Ping grows and uses up
 * one cycle, Pong shrinks, and both go through TweenTo, whose completion callback calls the other
 * one. The chain ends when Ping finds no cycles left or when Stop clears _started, the flag that
 * both the chaining and the callback depend on.
 */
#include "puzzle/props/ping_pong_scale_tweener.h"

#include "platform/core/field_codec.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"

namespace mw {

void PingPongScaleTweener::Describe(TypeBuilder<PingPongScaleTweener>& t) {
    t.Field("_playOnAwake", &PingPongScaleTweener::_playOnAwake);
    t.Field("_from", &PingPongScaleTweener::_from);
    t.Field("_to", &PingPongScaleTweener::_to);
    t.Field("_duration", &PingPongScaleTweener::_duration).Min(0);
    t.Field("Curve", &PingPongScaleTweener::Curve);
    t.Field("_repeat", &PingPongScaleTweener::_repeat).Min(-1);
}

void PingPongScaleTweener::Init(const glm::vec3& from, const glm::vec3& to, float duration,
                                const AnimationCurve& curve) {
    _from = from;
    _to = to;
    _duration = duration;
    Curve = curve;
}

const char* PingPongScaleTweener::Phase() const {
    // _phase keeps its last value when the cycles run out, so the tween system is asked first
    // whether anything is running.
    if (!Tween::IsTweening(&GetTransform())) return "idle";
    return _phase == 1 ? "growing" : _phase == 2 ? "shrinking" : "idle";
}

void PingPongScaleTweener::OnCreate() {
    if (!_playOnAwake) return;
    _started = true;
    // Playing from creation overrides whatever _repeat was loaded.
    _repeat = -1;
    Ping();
}

void PingPongScaleTweener::StartTween(int repeat) {
    _started = true;
    _repeat = repeat;
    Ping();
}

void PingPongScaleTweener::Ping() {
    // The count drops as a cycle begins: with 2, Ping leaves 1, the next Ping leaves 0, and the
    // third returns without a tween. -1 is never decremented, so it runs on.
    if (_repeat > 0) {
        --_repeat;
    } else if (_repeat != -1) {
        return;
    }
    TweenTo(_to, true, _started);
}

void PingPongScaleTweener::Pong() {
    TweenTo(_from, false, _started);
}

void PingPongScaleTweener::TweenTo(const glm::vec3& scale, bool growing, bool chain) {
    _phase = growing ? 1 : 2;
    TweenHandle h = Tween::Scale(GetTransform(), scale, _duration);
    if (!Curve.Keys().empty()) h.SetEase(Curve);
    if (chain) {
        h.OnComplete([this, growing] {
            if (!_started) return;
            growing ? Pong() : Ping();
        });
    }
}

void PingPongScaleTweener::Stop(bool instant) {
    // The kill goes by the transform, the same target Phase asks about, and must precede the last
    // shrink below or it would end that too.
    Tween::Kill(&GetTransform());
    _started = false;
    if (instant) {
        _phase = 0;
        GetTransform().SetLocalScale(_from);
    } else {
        // Unchained, so no callback follows and the pulse cannot start again by itself.
        TweenTo(_from, false, false);
    }
}

}  // namespace mw
