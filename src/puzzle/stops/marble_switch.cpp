/*
 * Trigger callbacks keep a list of marbles with their entry times, and the physics step turns that
 * list into forces. Accepted filters entering and staying marbles; MarkShot records them in _done,
 * which Accepted reads back, so a marble is taken once unless _allowMultipleShoot is set.
 */
#include "puzzle/stops/marble_switch.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/marbles/puzzle_context.h"
#include "puzzle/stops/marble_stop.h"

namespace mw {

void MarbleSwitch::Describe(TypeBuilder<MarbleSwitch>& t) {
    t.Field("_playIfActive", &MarbleSwitch::_playIfActive);
    t.Field("_playOnlyOnCannonMode", &MarbleSwitch::_playOnlyOnCannonMode);
    t.Field("_playIfUnactive", &MarbleSwitch::_playIfUnactive);
    t.Field("_strenght", &MarbleSwitch::_strenght);
    t.Field("_direction", &MarbleSwitch::_direction);
    t.Field("_delay", &MarbleSwitch::_delay).Min(0);
    t.Field("_activeForceDuration", &MarbleSwitch::_activeForceDuration).Min(0);
    t.Field("_allowOneColor", &MarbleSwitch::_allowOneColor);
    t.Field("_allowMultipleShoot", &MarbleSwitch::_allowMultipleShoot);
    t.Field("_allowedColor", &MarbleSwitch::_allowedColor);
}

void MarbleSwitch::OnCreate() {
    _m.clear();
    _done.clear();
    // Room for a level's worth of marbles, so a shot in play does not grow the lists.
    constexpr std::size_t kMarbles = 32;
    _m.reserve(kMarbles);
    _done.reserve(kMarbles);
    _animator = Owner().GetComponentInChildren<Animator>(true);
    if (_playOnlyOnCannonMode && PuzzleContext::CannonModeLevels() == 0) GetEngine().Destroy(Owner());
}

bool MarbleSwitch::IsPushing(const Marble& marble) const {
    return std::any_of(_m.begin(), _m.end(), [&](const Entry& e) { return e.marble.Get() == &marble; });
}

// Forces would not move a kinematic marble, so it is refused. One without a rigid body passes here
// and is skipped in the physics step.
Marble* MarbleSwitch::Accepted(Collider& other) const {
    Marble* m = other.Owner().GetComponentInParent<Marble>();
    if (!m || m->IsBeingDestroyed()) return nullptr;
    if (std::find(_done.begin(), _done.end(), Ref<Marble>(m)) != _done.end()) return nullptr;
    const RigidBody* rb = m->Rigidbody();
    if (rb && rb->IsKinematic()) return nullptr;
    if (_allowOneColor && m->ColorType() != _allowedColor) return nullptr;
    return m;
}

void MarbleSwitch::MarkShot(Marble& marble) {
    if (!_allowMultipleShoot) _done.emplace_back(&marble);
    if (Animator* a = _animator.Get(); a && a->Controller) a->SetTrigger("bump");
}

void MarbleSwitch::OnTriggerEnter(Collider& other) {
    Marble* m = Accepted(other);
    if (!m) return;
    // A marble has one push at a time: a second entry restarts its ramp.
    std::erase_if(_m, [m](const Entry& e) { return e.marble.Get() == m; });
    _m.push_back({Ref<Marble>(m), Time::Now()});
    MarkShot(*m);
}

void MarbleSwitch::OnTriggerStay(Collider& other) {
    Marble* m = Accepted(other);
    if (!m) return;
    // Reached by a marble refused on entry that passes now, for example one no longer kinematic.
    // With multiple shots, a marble still inside after its push expired is listed again with a new
    // ramp.
    if (!IsPushing(*m)) _m.push_back({Ref<Marble>(m), Time::Now()});
    MarkShot(*m);
}

void MarbleSwitch::OnTriggerExit(Collider& other) {
    // Accepted is not used here: it refuses marbles in _done, so a marble shot once would stay
    // listed after leaving.
    Marble* m = other.Owner().GetComponentInParent<Marble>();
    if (!m) return;
    std::erase_if(_m, [m](const Entry& e) { return e.marble.Get() == m; });
}

bool MarbleSwitch::Blocked() const {
    // A condition stop that is gone holds no marble.
    const MarbleStop* active = _playIfActive.Get();
    const MarbleStop* inactive = _playIfUnactive.Get();
    // The handle tells an unset condition, which does not block, from a set one whose stop is
    // gone, which does.
    if (_playIfActive.GetHandle() && !(active && active->HoldsMarble())) return true;
    if (inactive && inactive->HoldsMarble()) return true;
    return false;
}

void MarbleSwitch::OnPhysicsStep() {
    if (_m.empty()) return;
    const double now = Time::Now();
    // Normalized so that _strenght alone sets the size; a zero _direction gives no force instead
    // of a division by zero.
    const float len = glm::length(_direction);
    const glm::vec3 dir = len > 0 ? _direction / len : glm::vec3(0);
    const bool blocked = Blocked();
    bool anyExpired = false;
    for (const Entry& e : _m) {
        const double elapsed = now - e.enteredAt;
        // Time runs on while blocked, so a push can expire without any force applied. Erasing
        // waits until after the loop, as it would invalidate the loop's iterators.
        if (elapsed >= _activeForceDuration) {
            anyExpired = true;
            continue;
        }
        if (blocked) continue;
        // With the defaults, 0.3 s after entry gives 0.3 / 0.6 = 0.5, a force of 25. A _delay of 0
        // gives full strength from the start.
        const float factor = _delay > 0 ? static_cast<float>(elapsed / _delay) : 1.0f;
        if (Marble* m = Alive(e.marble))
            if (RigidBody* rb = m->Rigidbody()) rb->AddForce(dir * _strenght * factor, ForceMode::Force);
    }
    if (anyExpired)
        std::erase_if(_m, [now, this](const Entry& e) { return now - e.enteredAt >= _activeForceDuration; });
}

}  // namespace mw
