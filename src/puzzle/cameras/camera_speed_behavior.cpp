/*
 * Moves a camera rig along a fixed direction from the object it follows, at a distance set by
 * speed_factor. OnStart fixes the direction, and each physics step computes the target and covers
 * part of the gap to it. PlaySmoothTransition replaces the constant share with one that grows from
 * 0.
 */
#include "puzzle/cameras/camera_speed_behavior.h"

#include <algorithm>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/render/virtual_camera.h"

namespace mw {

void CameraSpeedBehavior::Describe(TypeBuilder<CameraSpeedBehavior>& t) {
    using C = CameraSpeedBehavior;
    t.Field("lookAt_Object", &C::lookAt_Object);
    t.Field("follow_Object", &C::follow_Object);
    t.Field("min_distance", &C::min_distance);
    t.Field("max_distance", &C::max_distance);
    t.Field("speed_factor", &C::speed_factor);
    t.Field("damping", &C::damping).Range(0, 1);
    t.Field("distanceCurve", &C::distanceCurve);
    t.Field("smoothTransition", &C::smoothTransition);
    t.Field("dampingTransition", &C::dampingTransition);
    t.Field("smoothTransitionSpeed", &C::smoothTransitionSpeed).Min(0);
}

// Calling this during a transition restarts the ramp from 0.
void CameraSpeedBehavior::PlaySmoothTransition() {
    smoothTransition = true;
    dampingTransition = 0;
}

void CameraSpeedBehavior::OnStart() {
    virtualCamera = GetComponent<VirtualCamera>();
    if (VirtualCamera* vc = virtualCamera.Get()) {
        if (SceneObject* target = lookAt_Object.Get()) vc->LookAt = &target->GetTransform();
    }
    if (const SceneObject* followed = follow_Object.Get()) {
        // Read once at start: moving the rig later does not change the direction it is held in.
        const glm::vec3 d = GetTransform().Position() - followed->GetTransform().Position();
        // A rig placed on the followed object keeps the default: straight back from the board.
        if (glm::length(d) > 1e-5f) offset_direction = glm::normalize(d);
    } else {
        Log::Error("CameraSpeedBehavior : \"" + Owner().Name() + "\" has nothing to follow");
    }
}

void CameraSpeedBehavior::OnPhysicsStep() {
    const SceneObject* followed = follow_Object.Get();
    if (!followed) return;
    // With distances 10 and 20, a curve value of 0.5 gives 15. Only the curve's input is clamped,
    // so a curve that leaves 0..1 also leaves the distance range.
    const float f = distanceCurve.Evaluate(std::clamp(speed_factor, 0.0f, 1.0f));
    targetPosition = followed->GetTransform().Position() +
                     offset_direction * (min_distance + (max_distance - min_distance) * f);
    Transform& self = GetTransform();
    if (!smoothTransition) {
        // Damping is the share of the gap closed per step: at 0.1 a gap of 10 becomes 9, 1 snaps
        // to the target and 0 never moves.
        self.SetPosition(glm::mix(self.Position(), targetPosition, damping));
        return;
    }
    self.SetPosition(glm::mix(self.Position(), targetPosition, dampingTransition));
    // Raised after the move, so the first step of a transition stands still. At a
    // smoothTransitionSpeed of 0 the ramp stays at 0 and the rig does not move.
    dampingTransition += Time::FixedDeltaTime() * smoothTransitionSpeed;
    // Hands over once the ramp has passed damping, so the pace does not jump.
    if (dampingTransition > damping) {
        smoothTransition = false;
        dampingTransition = 0;
    }
}

}  // namespace mw
