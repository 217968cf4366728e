/*
 * Applies a steady turn each frame, scaled by frame time so that the rate does not depend on the
 * frame rate.
 */
#include "puzzle/props/auto_rotate.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/transform.h"

namespace mw {

void AutoRotate::Describe(TypeBuilder<AutoRotate>& t) {
    t.Field("rotation", &AutoRotate::rotation);
    t.Field("speed", &AutoRotate::speed);
    t.Field("center", &AutoRotate::center);
}

void AutoRotate::OnFrame() {
    const float dt = Time::DeltaTime();
    Transform& self = GetTransform();
    if (const Transform* pivot = center.Get()) {
        const float axisLength = glm::length(rotation);
        // A zero axis would make the division below yield NaN and spoil the transform, so the
        // object holds still.
        if (axisLength < 1e-6f) return;
        // Only the magnitude of speed counts here: (0, 0, -90) turns the same way as (0, 0, 90).
        // Negate rotation to reverse.
        const glm::quat turn = glm::angleAxis(glm::radians(glm::length(speed) * dt), rotation / axisLength);
        const glm::vec3 c = pivot->Position();
        self.SetPositionAndRotation(c + turn * (self.Position() - c), turn * self.Rotation());
        return;
    }
    self.Rotate(rotation * speed * dt);
}

}  // namespace mw
