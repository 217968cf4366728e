#include "puzzle/props/animation_chariot.h"

#include "framework/pooling/pooling_manager.h"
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

void AnimationChariot::Init(Marble& marble, bool destroyOnEnd, std::string_view pool) {
    _marble = &marble;
    _destroyOnEnd = destroyOnEnd;
    _ended = false;
    _pool.assign(pool);
    // A pooled carrier has a new id on each use: the animator found before no longer answers.
    if (!_animator) _animator = GetComponent<Animator>();
}

void AnimationChariot::OnCreate() {
    // A pooled carrier is made with the level: told its pool in play, it copies into this buffer.
    _pool.reserve(63);
    _authoredPoses.clear();
    Owner().ForEachComponentInChildren<Transform>(
        [&](Transform& t) {
            if (&t != &GetTransform())
                _authoredPoses.push_back(
                    {Ref<Transform>(&t), t.LocalPosition(), t.LocalRotation(), t.LocalScale()});
        },
        true);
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
    if (!ReturnToPool()) GetEngine().Destroy(Owner());
}

bool AnimationChariot::ReturnToPool() {
    BaseTemplate::PoolingManager* pools = _pool.empty() ? nullptr : BaseTemplate::PoolingManager::Instance();
    if (!pools) return false;
    for (const Pose& p : _authoredPoses)
        if (Transform* t = p.transform.Get()) {
            t->SetLocalPosition(p.position);
            t->SetLocalRotation(p.rotation);
            t->SetLocalScale(p.scale);
        }
    // The same controller again: its parameters go back to their defaults on the next pass.
    if (Animator* a = _animator.Get()) a->SetController(a->Controller);
    _ended = false;
    return pools->Recycle(_pool, Owner());
}

}  // namespace mw
