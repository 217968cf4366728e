#include "platform/ui/ui_component.h"

#include "platform/core/engine.h"
#include "platform/ui/canvas_system.h"
#include "platform/ui/rect_transform.h"

namespace mw {

RectTransform* UiComponent::Rect() const {
    return dynamic_cast<RectTransform*>(&GetTransform());
}

CanvasSystem& UiComponent::System() const {
    return GetEngine().GetModule<CanvasSystem>();
}

void UiComponent::MarkLayoutDirty() const {
    if (auto* s = GetEngine().FindModule<CanvasSystem>()) s->MarkDirty();
}

}  // namespace mw
