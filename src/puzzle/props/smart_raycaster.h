#pragma once
// SmartRaycaster: touch picking that forgives a finger slightly off target. SmartRaycast<T> casts
// from the main camera through the touched point; when nothing carrying a T is hit, it probes a
// circle around the point (radius _circleRadius × screen width, first probe straight above, then
// every _smartRaycastAngleRotation degrees counter-clockwise, one full turn) and answers the first
// T found, or nullptr. Rays reach _maxRaycastDistance and skip triggers. Main thread.
#include <cstdint>

#include <glm/vec2.hpp>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"

namespace mw {

class SmartRaycaster : public Component {
    MW_COMPONENT(SmartRaycaster, Component)

  public:
    static void Describe(TypeBuilder<SmartRaycaster>& t);

    template <class T>
    T* SmartRaycast(glm::vec2 touchScreenPosition, std::uint32_t layerMask) {
        T* found = nullptr;
        ProbeAround(touchScreenPosition, [&](glm::vec2 p) {
            found = GetRaycastedObjects<T>(p, layerMask);
            return found != nullptr;
        });
        return found;
    }

    // The T on the collider the ray from the main camera through `screenPoint` hits, or nullptr.
    template <class T>
    T* GetRaycastedObjects(glm::vec2 screenPoint, std::uint32_t layerMask) {
        Collider* hit = RaycastCollider(screenPoint, layerMask);
        return hit ? hit->Owner().template GetComponentInParent<T>() : nullptr;
    }

    // a turned by `degrees` counter-clockwise around `pivot`.
    static glm::vec2 RotateAroundPivot(glm::vec2 a, glm::vec2 pivot, float degrees);

    // Rays cast by the last SmartRaycast (the touch and its probes).
    int LastRayCount() const { return _lastRays; }

  protected:
    // The collider hit through a screen point; a subclass may cast differently.
    virtual Collider* RaycastCollider(glm::vec2 screenPoint, std::uint32_t layerMask);

  private:
    template <class F>
    void ProbeAround(glm::vec2 p, F&& tryPoint);
    float ProbeRadius() const;

    float _maxRaycastDistance = 100;
    float _smartRaycastAngleRotation = 45;  // degrees between probes
    float _circleRadius = 0.05f;            // fraction of the screen width
    int _lastRays = 0;
};

template <class F>
void SmartRaycaster::ProbeAround(glm::vec2 p, F&& tryPoint) {
    _lastRays = 1;
    if (tryPoint(p)) return;
    // A step of 0 or less would never complete the turn: probe once, straight above.
    const float step = _smartRaycastAngleRotation > 0 ? _smartRaycastAngleRotation : 360.0f;
    glm::vec2 probe = p + glm::vec2(0, ProbeRadius());
    for (float turned = 0; turned < 360.0f; turned += step) {
        ++_lastRays;
        if (tryPoint(probe)) return;
        probe = RotateAroundPivot(probe, p, step);
    }
}

}  // namespace mw
