#include "puzzle/props/animation_chariot.h"

#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/marbles/puzzle_context.h"

namespace mw {

void AnimationChariot::Describe(TypeBuilder<AnimationChariot>& t) {
    t.Field("EndForce", &AnimationChariot::EndForce);
    t.Field("_animator", &AnimationChariot::_animator);
    t.Field("_destroyOnEnd", &AnimationChariot::_destroyOnEnd);
    t.Field("_marble", &AnimationChariot::_marble);
    t.Field("_seat", &AnimationChariot::_seat);
}

void AnimationChariot::Init(Marble& marble, bool destroyOnEnd) {
    _marble = &marble;
    _destroyOnEnd = destroyOnEnd;
}

Marble* AnimationChariot::CarriedMarble() const {
    return Alive(_marble);
}

Transform& AnimationChariot::Seat() const {
    Transform* seat = _seat.Get();
    return seat ? *seat : GetTransform();
}

float AnimationChariot::Progress() const {
    const Animator* a = _animator.Get();
    return a ? a->NormalizedTime() : 0.0f;
}

void AnimationChariot::OnStart() {
    _animator = GetComponent<Animator>();
    if (!_animator)
        Log::Warning("AnimationChariot : \"" + Owner().Name() + "\" has no animator; it never ends");
}

void AnimationChariot::OnFrame() {
    Animator* a = _animator.Get();
    if (_ended || !a || a->CurrentStateName().empty() || a->NormalizedTime() < 1.0f) return;
    EndRide();
}

void AnimationChariot::EndRide() {
    _ended = true;
    Log::Info("END TRA");
    if (Marble* m = CarriedMarble()) {
        m->SetEnabled(true);
        RigidBody* rb = m->Rigidbody();
        if (rb) rb->SetKinematic(false);
        if (Collider* c = m->GetComponent<Collider>()) c->SetEnabled(true);
        // Off the carrier before it goes, or the marble would go with it.
        m->GetTransform().SetParent(nullptr, true);
        m->Push(EndForce);
        if (_destroyOnEnd) {
            if (rb) rb->SetKinematic(true);
            m->DestroyMarble();
        }
    }
    _marble = nullptr;
    GetEngine().Destroy(Owner());
}

}  // namespace mw
