#pragma once
// AutoRotate: a rotator. Each frame, with a `center`, it turns around the centre's position about
// the world axis `rotation` by |speed| × frame time degrees; without one it turns in its own frame by
// the Euler angles rotation × speed × frame time (per axis). Game clock. Main thread.
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class AutoRotate : public Component {
    MW_COMPONENT(AutoRotate, Component)

  public:
    static void Describe(TypeBuilder<AutoRotate>& t);

    void OnFrame() override;

    // ---- designer values ----
    glm::vec3 rotation{0, 0, 1};
    glm::vec3 speed{0, 0, 90};
    Ref<Transform> center;
};

}  // namespace mw
