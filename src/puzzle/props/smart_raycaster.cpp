/*
 * Supplies the parts of touch picking that need no template: the rotation that steps a probe
 * around the touch, the probe radius in pixels, and the physics ray behind each tried point.
 */
#include "puzzle/props/smart_raycaster.h"

#include <cmath>

#include <glm/trigonometric.hpp>

#include "platform/core/field_codec.h"
#include "platform/physics/physics_world.h"
#include "platform/render/screen.h"

namespace mw {

void SmartRaycaster::Describe(TypeBuilder<SmartRaycaster>& t) {
    t.Field("_maxRaycastDistance", &SmartRaycaster::_maxRaycastDistance).Min(0);
    t.Field("_smartRaycastAngleRotation", &SmartRaycaster::_smartRaycastAngleRotation);
    t.Field("_circleRadius", &SmartRaycaster::_circleRadius).Min(0);
}

glm::vec2 SmartRaycaster::RotateAroundPivot(glm::vec2 a, glm::vec2 pivot, float degrees) {
    const float r = glm::radians(degrees);
    const float c = std::cos(r), s = std::sin(r);
    const glm::vec2 d = a - pivot;
    // With pivot (100, 100), a = (100, 150) and 90 degrees, d is (0, 50) and turns into (-50, 0),
    // giving (50, 100).
    return pivot + glm::vec2(d.x * c - d.y * s, d.x * s + d.y * c);
}

float SmartRaycaster::ProbeRadius() const {
    // A fraction of 0.05 on a screen 1080 pixels wide gives a radius of 54 pixels.
    return _circleRadius * static_cast<float>(Screen::Width());
}

Collider* SmartRaycaster::RaycastCollider(glm::vec2 screenPoint, std::uint32_t layerMask) {
    const Camera* camera = Camera::Main();
    if (!camera) return nullptr;
    const Ray ray = camera->ScreenPointToRay(screenPoint);
    const auto hit = Physics::Raycast(ray.origin, ray.direction, _maxRaycastDistance, layerMask);
    return hit ? hit->collider : nullptr;
}

}  // namespace mw
