#pragma once
// UIFollowWorldPosition: keeps a canvas element over a 3D object. Each frame with a target, its
// anchored position becomes the target's point in the main camera's viewport, mapped onto the
// canvas with the canvas centre as origin (so anchor the element at the centre). Main thread.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class RectTransform;
class SceneObject;

class UIFollowWorldPosition : public Component {
    MW_COMPONENT(UIFollowWorldPosition, Component)

  public:
    static void Describe(TypeBuilder<UIFollowWorldPosition>& t);

    void OnStart() override;
    void OnLateFrame() override;

    // ---- designer values ----
    Ref<SceneObject> worldObjectToFollow;

  private:
    Ref<RectTransform> canvasRect;
    Ref<RectTransform> rectTransform;
};

}  // namespace mw
