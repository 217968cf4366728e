/*
 * Finds the scene object under a screen point by casting a ray from the main camera, as far as its
 * far clip distance. The picker registers itself with the input module when built and withdraws
 * when destroyed.
 */
#include "platform/app/collider_picking.h"

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"

namespace mw {

ColliderPicking::ColliderPicking(Engine& engine) : _engine(engine) {
    engine.GetModule<InputModule>().SetColliderPicker(this);
}

ColliderPicking::~ColliderPicking() {
    // The input module may no longer be found at this point; then there is no pointer to clear.
    if (InputModule* input = _engine.FindModule<InputModule>()) input->SetColliderPicker(nullptr);
}

SceneObject* ColliderPicking::Pick(glm::vec2 screenPoint) {
    Camera* camera = Camera::Main();
    if (!camera) return nullptr;
    const Ray ray = camera->ScreenPointToRay(screenPoint);
    auto hit = _engine.GetModule<PhysicsWorld>().Raycast(ray.origin, ray.direction, camera->FarClip, kAllLayers,
                                                         /*hitTriggers=*/true);
    return hit && hit->collider ? &hit->collider->Owner() : nullptr;
}

}  // namespace mw
