/*
 * Sets up a touch marker in one call and leaves the rest to a scale tween, whose completion
 * destroys the object.
 */
#include "puzzle/props/touch_sphere_feedback.h"

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/tween/tween.h"

namespace mw {

void TouchSphereFeedback::Describe(TypeBuilder<TouchSphereFeedback>&) {}

void TouchSphereFeedback::Init(float duration) {
    Owner().SetLayer(kRecordLayer);
    GetTransform().SetLocalScale(glm::vec3(kStartScale));
    // The object may be gone before the tween completes; the Ref then yields null and the callback
    // does nothing.
    Ref<SceneObject> self(&Owner());
    Tween::Scale(GetTransform(), 0.0f, duration).OnComplete([self] {
        if (SceneObject* o = self.Get()) o->GetEngine().Destroy(*o);
    });
}

}  // namespace mw
