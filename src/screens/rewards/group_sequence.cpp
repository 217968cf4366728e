/*
 * Schedules a chain of group fades by adding up pauses, and keeps the tweens it starts in _tweens.
 * A skip object can be raised meanwhile and is dropped by hand or when the closing fade ends.
 */
#include "screens/rewards/group_sequence.h"

#include "platform/core/scene_object.h"
#include "platform/ui/ui_group.h"
#include "screens/rewards/ui_motion.h"

namespace mw {

SceneObject* ObjectOf(const Ref<UIGroup>& group) {
    UIGroup* g = group.Get();
    return g ? &g->Owner() : nullptr;
}

void GroupSequence::HideAll(std::initializer_list<const Ref<UIGroup>*> groups) {
    for (const Ref<UIGroup>* g : groups)
        if (UIGroup* group = g->Get()) group->SetAlpha(0);
}

bool GroupSequence::Next(bool show, const Ref<UIGroup>& group, float pause, float duration) {
    if (!show) {
        SetActiveIf(ObjectOf(group), false);
        return false;
    }
    // Hidden groups return before this, so they leave no gap. After a pause of 0.5, a pause of 0.3
    // starts the next fade 0.3 later.
    _delay += pause;
    if (UIGroup* g = group.Get()) _tweens.push_back(FadeGroup(*g, 1, duration, _delay));
    return true;
}

void GroupSequence::RaiseSkip(const Ref<SceneObject>& skip) {
    _skip = skip;
    SetActiveIf(_skip.Get(), true);
}

void GroupSequence::DropSkip() {
    SetActiveIf(_skip.Get(), false);
}

bool GroupSequence::Close(const Ref<UIGroup>& group, float delay, float duration) {
    UIGroup* g = group.Get();
    if (!g) return false;
    // The callback holds its own reference, so it needs nothing from the sequence when the fade
    // completes.
    Ref<SceneObject> skip = _skip;
    _tweens.push_back(
        FadeGroup(*g, 1, duration, delay).OnComplete([skip] { SetActiveIf(skip.Get(), false); }));
    return true;
}

}  // namespace mw
