/*
 * Works out, on request, whether an element accepts presses and which tint and scale its drawing
 * gets. IsInteractable asks the canvas system for the groups' state, while CurrentTint and
 * CurrentScale take it as an argument. Nothing here writes to the graphic.
 */
#include "platform/ui/selectable.h"

#include "platform/core/field_codec.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace mw {

void Selectable::Describe(TypeBuilder<Selectable>& t) {
    t.Field("Interactable", &Selectable::_interactable);
    t.Field("Feedback", &Selectable::_feedback);
    t.Field("TargetGraphic", &Selectable::_targetGraphic);
    t.Field("PressedColor", &Selectable::_pressedColor);
    t.Field("DisabledColor", &Selectable::_disabledColor);
    t.Field("PressedScale", &Selectable::_pressedScale).Range(0, 2);
}

bool Selectable::IsInteractable() const {
    if (!_interactable || !IsActiveAndEnabled()) return false;
    RectTransform* rt = Rect();
    // Without a RectTransform there is no group state to look up, so the element counts as not
    // interactable.
    return rt && System().GroupStateOf(*rt).interactable;
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = _targetGraphic.Get()) return g;
    return Owner().GetComponent<Graphic>();
}

void Selectable::SetTargetGraphic(Graphic* g) {
    _targetGraphic = Ref<Graphic>(g);
    MarkLayoutDirty();
}

Color Selectable::CurrentTint(bool groupsInteractable) const {
    if (_feedback != PressFeedback::Tint) return Color::White();
    // Tested before the press, so a held element that gets disabled shows the disabled colour, by
    // default 0.78 grey at half alpha.
    if (!_interactable || !groupsInteractable) return _disabledColor;
    return _pressed ? _pressedColor : Color::White();
}

float Selectable::CurrentScale(bool groupsInteractable) const {
    if (_feedback != PressFeedback::Scale || !_pressed || !_interactable || !groupsInteractable) return 1;
    return _pressedScale;
}

}  // namespace mw
