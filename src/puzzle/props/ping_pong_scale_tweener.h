#pragma once
// PingPongScaleTweener: a pulser. Each cycle grows the scale from _from to _to and shrinks it back,
// over _duration each way with Curve as the ease (the tween default when the curve has no keys).
// StartTween(n) plays n cycles, -1 forever, 0 nothing; Stop ends at _from, at once or by one last
// shrink. With _playOnAwake it pulses forever from creation. Game clock. Main thread.
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/tween/animation_curve.h"

namespace mw {

class PingPongScaleTweener : public Component {
    MW_COMPONENT(PingPongScaleTweener, Component)

  public:
    static void Describe(TypeBuilder<PingPongScaleTweener>& t);

    void Init(const glm::vec3& from, const glm::vec3& to, float duration, const AnimationCurve& curve);
    void StartTween(int repeat);
    void Stop(bool instant);

    bool Started() const { return _started; }
    int Repeat() const { return _repeat; }
    // "growing", "shrinking" or "idle".
    const char* Phase() const;
    float Duration() const { return _duration; }
    void SetDuration(float d) { _duration = d; }

    void OnCreate() override;

    // ---- designer values ----
    AnimationCurve Curve;

  private:
    void Ping();
    void Pong();
    void TweenTo(const glm::vec3& scale, bool growing, bool chain);

    bool _playOnAwake = false;
    glm::vec3 _from{1};
    glm::vec3 _to{1.2f};
    float _duration = 0.5f;
    int _repeat = -1;
    bool _started = false;
    int _phase = 0;  // 0 idle, 1 growing, 2 shrinking
};

}  // namespace mw
