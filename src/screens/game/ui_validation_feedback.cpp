/*
 * Drives one slot whose foreground image stays inactive from creation until Activate scales it in.
 * Init only tints that image and switches the mark, so it can run while the slot is still hidden.
 * The two calls share no check: Activate pops the image in whatever colour it has by then.
 */
#include "screens/game/ui_validation_feedback.h"

#include "platform/core/field_codec.h"
#include "platform/core/scene_object.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace mw {

void UIValidationFeedback::Describe(TypeBuilder<UIValidationFeedback>& t) {
    t.Field("_background", &UIValidationFeedback::_background);
    t.Field("_foreground", &UIValidationFeedback::_foreground);
    t.Field("_duration", &UIValidationFeedback::_duration).Min(0);
    t.Field("_curve", &UIValidationFeedback::_curve);
    t.Field("PopFX", &UIValidationFeedback::PopFX);
    t.Field("ColorMark", &UIValidationFeedback::ColorMark);
    t.Field("_activated", &UIValidationFeedback::_activated);
}

void UIValidationFeedback::OnCreate() {
    if (Image* filled = _foreground.Get()) filled->Owner().SetActive(false);
    if (!_curve.Empty()) Tween::PrepareEase(*this, _curve);
}

void UIValidationFeedback::Init(MColors color) {
    _color = MarbleColor::Load(color);
    if (!_color) return;
    if (Image* filled = _foreground.Get()) filled->SetColor(_color->ColorUI);
    if (SceneObject* mark = ColorMark.Get()) {
        // A record without a material counts as having no pattern, so the mark is hidden.
        const Material* look = _color->StandartMateral.get();
        mark->SetActive(look && look->Pattern != SurfacePattern::None);
    }
}

float UIValidationFeedback::GetWidth() const {
    const Image* empty = _background.Get();
    const RectTransform* rect = empty ? empty->Rect() : nullptr;
    return rect ? rect->Size().x : 0.0f;
}

void UIValidationFeedback::Activate() {
    if (ParticleSystem* fx = PopFX.Get()) fx->Play();
    // Set before the image check, so a slot without a foreground still counts as filled.
    _activated = true;
    Image* filled = _foreground.Get();
    if (!filled) return;
    filled->Owner().SetActive(true);
    Transform& t = filled->GetTransform();
    // The tween starts from the current scale, so without this reset there would be no growth to
    // see.
    t.SetLocalScale(glm::vec3(0));
    TweenHandle pop = Tween::Scale(t, 1.0f, _duration);
    if (!_curve.Empty()) pop.SetEase(_curve);
}

}  // namespace mw
