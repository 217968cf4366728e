/*
 * Links a canvas component to its transform, the canvas system and the engine's layout notice.
 */
#include "platform/ui/ui_component.h"

#include "platform/core/engine.h"
#include "platform/ui/canvas_system.h"
#include "platform/ui/rect_transform.h"

namespace mw {

RectTransform* UiComponent::Rect() const {
    return RectTransform::Of(&GetTransform());
}

CanvasSystem& UiComponent::System() const {
    // Looked up on first use and kept for later calls.
    if (!_system) _system = &GetEngine().GetModule<CanvasSystem>();
    return *_system;
}

void UiComponent::MarkLayoutDirty() const {
    GetEngine().NoteLayoutChange();
}

}  // namespace mw
