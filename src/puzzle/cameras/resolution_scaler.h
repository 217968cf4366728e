#pragma once
// ResolutionScaler: scales a canvas element with the screen's shape on its first frame:
// scale = the authored scale × min(width / height, 0.55) / (referenceResolution.y /
// referenceResolution.x). The reference is authored as (height, width) of the design screen, e.g.
// [1920, 1080], so that the design screen keeps the authored scale. A reference with a zero axis
// keeps the authored scale, with an error line. Main thread.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class Canvas;

class ResolutionScaler : public Component {
    MW_COMPONENT(ResolutionScaler, Component)

  public:
    static void Describe(TypeBuilder<ResolutionScaler>& t);

    static constexpr float kMaxAspect = 0.55f;
    // The factor applied to the authored scale on a screen of `aspect` (width / height).
    static float ScaleFactor(float aspect, glm::vec2 reference);

    void ResizeElement();
    void OnStart() override;

    // ---- designer values ----
    glm::vec2 referenceResolution{1920, 1080};

  private:
    glm::vec3 initScale{1};
    Ref<Canvas> canvas;
};

}  // namespace mw
