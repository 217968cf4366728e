/*
 * Turns trigger contacts into caught marbles. Both handlers ask IsAvailable first, then filter
 * with IsEligible; Catch records the marble, schedules the bridge and hides the marker. Whether a
 * stop is done is never stored but worked out from _marble at each query, so losing a held marble
 * also closes the stops that list this one as Next.
 */
#include "puzzle/stops/marble_stop.h"

#include <glm/geometric.hpp>

#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/tween.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/marbles/puzzle_context.h"
#include "puzzle/rules/kv_game_manager.h"

namespace mw {

namespace {
constexpr float kBridgeDelay = 0.7f;
constexpr float kSnapTolerance = 0.01f;
constexpr float kMarkerHideSeconds = 0.2f;
}  // namespace

void MarbleStop::Describe(TypeBuilder<MarbleStop>& t) {
    t.Field("_toValidate", &MarbleStop::_toValidate);
    t.Field("_haveBridge", &MarbleStop::_haveBridge);
    t.Field("_bridge", &MarbleStop::_bridge);
    t.Field("_color", &MarbleStop::_color);
    t.Field("_next", &MarbleStop::_next);
    t.Field("_marble", &MarbleStop::_marble);
}

Marble* MarbleStop::HeldMarble() const {
    return Alive(_marble);
}

// The colour counts even when _toValidate is off: such a stop may hold another colour, but it is
// not done and the stops waiting on it stay closed.
bool MarbleStop::IsDone() const {
    const Marble* m = HeldMarble();
    return m && !m->IsCoinMarble() && m->ColorType() == _color;
}

bool MarbleStop::NextAreDone() const {
    for (const Ref<MarbleStop>& n : _next) {
        // A dangling link (a stop that is gone) can never be filled: the chain stays closed.
        const MarbleStop* s = n.Get();
        if (!s || !s->IsDone()) return false;
    }
    return true;
}

bool MarbleStop::IsEligible(const Marble* marble) {
    // Stopped() matters for the stay handler, which would otherwise catch a resting marble again
    // while the stop is still available.
    return marble && !marble->IsBeingDestroyed() && !marble->IsCoinMarble() && !marble->Stopped();
}

Marble* MarbleStop::MarbleOf(Collider& other) {
    return other.Owner().GetComponentInParent<Marble>();
}

bool MarbleStop::WrongColor(const Marble& marble) const {
    return _toValidate && marble.ColorType() != _color;
}

void MarbleStop::Catch(Marble& marble) {
    // AddBridge does not look at the marble again, so the bridge appears even if the marble is
    // gone by then.
    if (_haveBridge) Invoke("AddBridge", kBridgeDelay, [this] { AddBridge(); });
    _marble = &marble;
    HideMarker();
}

void MarbleStop::HideMarker() {
    // A caught marble rests against the low side of a tilted tube, off the stop's centre; the marker
    // behind it would peek out and read as a second marble.
    if (Animator* a = Owner().GetComponentInChildren<Animator>(true)) a->SetEnabled(false);
    if (MeshRenderer* marker = Owner().GetComponentInChildren<MeshRenderer>()) {
        // Running tweens on the marker are dropped first, so none of them fights the shrink over
        // its scale.
        Tween::Kill(&marker->GetTransform());
        Tween::Scale(marker->GetTransform(), 0.0f, kMarkerHideSeconds);
    }
}

// The marker starts at zero size and stays unseen until something scales it up, such as the
// animation PopStop enables.
void MarbleStop::OnStart() {
    if (MeshRenderer* marker = Owner().GetComponentInChildren<MeshRenderer>())
        marker->GetTransform().SetLocalScale(glm::vec3(0));
}

void MarbleStop::OnTriggerEnter(Collider& other) {
    if (!IsAvailable()) return;
    Marble* marble = MarbleOf(other);
    if (IsEligible(marble)) {
        marble->StopMarble(*this);
        // Returning before Catch leaves _marble, the marker and the bridge as they were.
        if (WrongColor(*marble)) {
            marble->OnLose();
            return;
        }
        if (IInGameScreen* view = PuzzleContext::GameView()) view->AddBallFeedback(_color);
        Catch(*marble);
    } else if (marble && marble->IsCoinMarble() && !marble->IsBeingDestroyed()) {
        // Coin marbles end only in an available stop; a done or closed one ignores them.
        GetEngine().Destroy(marble->Owner());
    }
}

// Example: A lists B as Next. A marble lying in A is ignored while B is empty; once B holds its
// colour, the next stay event catches it.
void MarbleStop::OnTriggerStay(Collider& other) {
    if (!IsAvailable()) return;
    Marble* marble = MarbleOf(other);
    if (!IsEligible(marble)) return;
    marble->StopMarble(*this);
    Catch(*marble);
    if (WrongColor(*marble)) {
        if (KVGameManager* manager = PuzzleContext::Manager()) manager->Lose();
        marble->OnLose();
    }
}

void MarbleStop::AddBridge() {
    if (SceneObject* b = _bridge.Get()) b->SetActive(true);
}

void MarbleStop::PopStop(float delay) {
    Invoke("PopStop", delay, [this] { PopStop(); });
}

void MarbleStop::PopStop() {
    // Checked when the delay runs out, so a marble caught meanwhile, of any colour, keeps the
    // marker hidden.
    if (HoldsMarble()) return;
    if (Animator* a = Owner().GetComponentInChildren<Animator>(true)) a->SetEnabled(true);
}

void MarbleStop::UpdateColor() {
    MeshRenderer* marker = Owner().GetComponentInChildren<MeshRenderer>(true);
    if (!marker) return;
    if (!_toValidate) {
        marker->SetEnabled(false);
        return;
    }
    // If the colour asset doesn't load, the marker keeps its current material but is still shown.
    if (AssetRef<MarbleColor> c = MarbleColor::Load(_color)) marker->SetMaterial(0, c->FeedbackMateral);
    marker->SetEnabled(true);
}

void MarbleStop::CheckSnap() {
    Transform& t = GetTransform();
    // Moves this stop, not its neighbours, along the line between them. A neighbour at x = 0 and
    // this stop at x = 3 give d = 3 and direction 1, so it lands at x = 2. At 1.995 it is within
    // tolerance and stays put.
    for (const Ref<MarbleStop>& n : _next) {
        const MarbleStop* s = n.Get();
        if (!s) continue;
        const glm::vec3 from = s->GetTransform().Position();
        const glm::vec3 offset = t.Position() - from;
        const float d = glm::length(offset);
        // A stop sitting on its neighbour has no direction to be pushed along.
        if (d <= 0 || std::abs(d - kSnapDistance) <= kSnapTolerance) continue;
        t.SetPosition(from + offset / d * kSnapDistance);
    }
}

}  // namespace mw
