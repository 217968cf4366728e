/*
 * Replaces the stop's enter handler with one that catches first and judges the colour afterwards,
 * so a wrong marble also occupies the stop, hides the marker and triggers the push.
 */
#include "puzzle/stops/marble_stop_pusher.h"

#include "platform/core/field_codec.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/marbles/puzzle_context.h"

namespace mw {

void MarbleStopPusher::Describe(TypeBuilder<MarbleStopPusher>& t) {
    t.Field("ToPush", &MarbleStopPusher::ToPush);
    t.Field("Force", &MarbleStopPusher::Force);
    t.Field("_pushDelay", &MarbleStopPusher::_pushDelay).Min(0);
}

void MarbleStopPusher::OnTriggerEnter(Collider& other) {
    if (!IsAvailable()) return;
    Marble* marble = MarbleOf(other);
    // Coin marbles leave here too, without being destroyed on entry.
    if (!IsEligible(marble)) return;
    marble->StopMarble(*this);
    Catch(*marble);
    Invoke("DelayedPush", _pushDelay, [this] { DelayedPush(); });
    if (WrongColor(*marble)) {
        marble->OnLose();
    } else if (IInGameScreen* view = PuzzleContext::GameView()) {
        view->AddBallFeedback(_color);
    }
}

void MarbleStopPusher::DelayedPush() {
    // Looked up when the delay ends: a target destroyed meanwhile is skipped.
    if (Marble* m = Alive(ToPush)) m->Push(Force);
}

}  // namespace mw
