#pragma once
// ColliderPicking: turns a press on the screen into the collider under it, by a ray from the main
// camera into the physics scene (triggers included, as presses on trigger-shaped buttons must land).
// Installed by the app as the input module's picker for the engine's lifetime.
#include "platform/core/engine_module.h"
#include "platform/input/input.h"

namespace mw {

class Engine;

class ColliderPicking : public EngineModule, public IColliderPicker {
public:
    explicit ColliderPicking(Engine& engine);
    ~ColliderPicking() override;

    SceneObject* Pick(glm::vec2 screenPoint) override;

private:
    Engine& _engine;
};

}  // namespace mw
