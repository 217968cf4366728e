/*
 * Projects a 3D target onto a canvas and moves a UI element there. OnStart looks up the element's
 * own rectangle and that of the enclosing canvas once; OnLateFrame then reads both, and skips the
 * frame if either of them, the target or the main camera is missing, which leaves the element
 * where it was.
 */
#include "puzzle/props/ui_follow_world_position.h"

#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace mw {

void UIFollowWorldPosition::Describe(TypeBuilder<UIFollowWorldPosition>& t) {
    t.Field("worldObjectToFollow", &UIFollowWorldPosition::worldObjectToFollow);
}

void UIFollowWorldPosition::OnStart() {
    rectTransform = dynamic_cast<RectTransform*>(&GetTransform());
    const Transform* parent = GetTransform().Parent();
    // The search starts at the parent, so a canvas on the element itself is not taken.
    const Canvas* canvas = parent ? parent->Owner().GetComponentInParent<Canvas>() : nullptr;
    canvasRect = canvas ? canvas->Rect() : nullptr;
    if (!rectTransform || !canvasRect)
        Log::Error("UIFollowWorldPosition : \"" + Owner().Name() +
                   "\" is not a canvas element; it stays put");
}

// After the frame's camera moves, so the element does not lag a frame behind the view.
void UIFollowWorldPosition::OnLateFrame() {
    RectTransform* self = rectTransform.Get();
    const RectTransform* canvas = canvasRect.Get();
    const SceneObject* target = worldObjectToFollow.Get();
    const Camera* camera = Camera::Main();
    if (!self || !canvas || !target || !camera) return;
    const glm::vec3 v = camera->WorldToViewportPoint(target->GetTransform().Position());
    const glm::vec2 size = canvas->Size();
    // Subtracting half the size moves the origin from the corner to the centre: on a canvas 1000
    // wide, v.x = 0.75 gives 750 - 500 = 250.
    self->SetAnchoredPosition({v.x * size.x - size.x / 2, v.y * size.y - size.y / 2});
}

}  // namespace mw
