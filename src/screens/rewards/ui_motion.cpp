/*
 * Starts tweens on groups and transforms and does small scene-object chores for the end screens.
 * Nothing is stored here: a fade or pop runs on in the tween system after the call returns,
 * working through the plain pointer or reference its closures captured.
 */
#include "screens/rewards/ui_motion.h"

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_group.h"

namespace mw {

TweenHandle FadeGroup(UIGroup& group, float to, float duration, float delay) {
    UIGroup* g = &group;
    return Tween::To<float>(
               g, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, to, duration)
        .SetDelay(delay)
        .SetEase(Ease::Linear);
}

void PopScale(SceneObject& object, float delay, float peak, float under, float first, float second) {
    Transform& t = object.GetTransform();
    const glm::vec3 authored = t.LocalScale();
    Tween::Kill(&t);
    SequenceHandle seq = Tween::Sequence(&t);
    seq.AppendInterval(delay);
    // All three steps multiply the scale read at the start: with 2, peak 1.3 and under 0.9 it
    // jumps to 2.6, eases to 1.8 and ends on 2.
    seq.AppendCallback([&t, authored, peak] { t.SetLocalScale(authored * peak); });
    seq.Append(Tween::Scale(t, authored * under, first).SetEase(Ease::OutQuad));
    seq.Append(Tween::Scale(t, authored, second).SetEase(Ease::OutQuad));
}

glm::vec2 CentreOffsetIn(const RectTransform& parent, const RectTransform& target) {
    const Canvas* canvas = parent.GetCanvas();
    // A missing canvas or a factor of 0 counts as 1, which keeps the division valid.
    const float scale = canvas && canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1.0f;
    return (target.ScreenCenter() - parent.ScreenCenter()) / scale;
}

void RestartEffects(const std::vector<Ref<SceneObject>>& effects) {
    for (const Ref<SceneObject>& fx : effects) {
        if (SceneObject* o = fx.Get()) {
            o->SetActive(false);
            o->SetActive(true);
        }
    }
}

void SetActiveIf(SceneObject* object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace mw
