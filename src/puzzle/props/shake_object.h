#pragma once
// ShakeObject: jitters its object around its rest position. Shake(d) runs for d game seconds: every
// _shakeFrequency seconds the object jumps to rest + a random offset inside a sphere of radius
// _shakeAmount × _shakeCurve(elapsed / d) (the factor clamped to 0..1), frozen axes kept at rest;
// after d it is put back at rest. A shake started during a shake restarts the timing and keeps the
// first rest position. Offsets come from the engine's random stream. In development builds the key
// A shakes for 3 s. Main thread.
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/tween/animation_curve.h"

namespace mw {

class ShakeObject : public Component {
    MW_COMPONENT(ShakeObject, Component)

  public:
    static void Describe(TypeBuilder<ShakeObject>& t);

    static constexpr const char* kWave = "Wave";

    void Init(float shakeAmount, float shakeFrequency, const AnimationCurve& shakeCurve);
    void Shake(float duration);
    // One offset; the repeating scheduled call of a running shake.
    void Wave();
    bool IsShaking() const { return IsInvoking(kWave); }
    glm::vec3 RestPosition() const { return _startLocalPos; }

    float ShakeAmount() const { return _shakeAmount; }
    void SetShakeAmount(float v) { _shakeAmount = v; }
    float ShakeFrequency() const { return _shakeFrequency; }
    void SetShakeFrequency(float v) { _shakeFrequency = v; }
    const AnimationCurve& ShakeCurve() const { return _shakeCurve; }
    void SetShakeCurve(const AnimationCurve& c) { _shakeCurve = c; }

    void OnFrame() override;

  private:
    float _shakeAmount = 0.2f;
    float _shakeFrequency = 0.05f;
    AnimationCurve _shakeCurve = AnimationCurve::Linear(0, 1, 1, 0);
    bool _FreezeX = false;
    bool _FreezeY = false;
    bool _FreezeZ = false;
    float _duration = 0;
    double _startTime = 0;
    glm::vec3 _startLocalPos{0};
};

}  // namespace mw
