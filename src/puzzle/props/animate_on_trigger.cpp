/*
 * The animator's own enabled flag is the only state: creation clears it, the first regular marble
 * sets it and Started reads it back. Anything else that enables the animator therefore counts as a
 * start too.
 */
#include "puzzle/props/animate_on_trigger.h"

#include "platform/animation/animator.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "puzzle/marbles/marble.h"

namespace mw {

void AnimateOnTrigger::Describe(TypeBuilder<AnimateOnTrigger>&) {}

bool AnimateOnTrigger::Started() const {
    const Animator* a = _animator.Get();
    return a && a->Enabled();
}

void AnimateOnTrigger::OnCreate() {
    _animator = Owner().GetComponentInChildren<Animator>(true);
    if (Animator* a = _animator.Get()) {
        a->SetEnabled(false);
    } else {
        Log::Warning("AnimateOnTrigger : \"" + Owner().Name() + "\" has no animator to start");
    }
}

void AnimateOnTrigger::OnTriggerEnter(Collider& other) {
    // Searched upward from the collider's object, so a collider on a child still finds its marble.
    const Marble* marble = other.Owner().GetComponentInParent<Marble>();
    if (!marble || marble->IsCoinMarble()) return;
    if (Animator* a = _animator.Get(); a && !a->Enabled()) a->SetEnabled(true);
}

}  // namespace mw
