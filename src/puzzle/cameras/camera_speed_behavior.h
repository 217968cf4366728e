#pragma once
// CameraSpeedBehavior: a follow rig whose distance grows with a speed factor. On each physics step
// the virtual camera on this object heads for follow_Object's position + offset_direction ×
// (min_distance + (max_distance - min_distance) × distanceCurve(speed_factor clamped to 0..1)),
// closing `damping` of the gap per step. PlaySmoothTransition starts a catch-up whose rate grows
// from 0 by smoothTransitionSpeed per second until it reaches `damping`. The look-at target and the
// offset direction (from the followed object to the rig) are taken on the first frame. Main thread.
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/tween/animation_curve.h"

namespace mw {

class SceneObject;
class VirtualCamera;

class CameraSpeedBehavior : public Component {
    MW_COMPONENT(CameraSpeedBehavior, Component)

  public:
    static void Describe(TypeBuilder<CameraSpeedBehavior>& t);

    void UpdateSpeedFactor(float value) { speed_factor = value; }
    void PlaySmoothTransition();
    bool InSmoothTransition() const { return smoothTransition; }
    glm::vec3 TargetPosition() const { return targetPosition; }

    void OnStart() override;
    void OnPhysicsStep() override;

    // ---- designer values ----
    Ref<SceneObject> lookAt_Object;
    Ref<SceneObject> follow_Object;
    float min_distance = 10;
    float max_distance = 20;
    float speed_factor = 0;
    float damping = 0.5f;
    AnimationCurve distanceCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float smoothTransitionSpeed = 0.1f;

  private:
    Ref<VirtualCamera> virtualCamera;
    glm::vec3 offset_direction{0, 0, -1};
    glm::vec3 targetPosition{0};
    bool smoothTransition = false;
    float dampingTransition = 0;
};

}  // namespace mw
