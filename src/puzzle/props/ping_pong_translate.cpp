/*
 * Runs a three-leg loop of tweens on the object's local position. OnStart records the starting
 * place and enters Hold; from then on Step starts the tween of one leg and its completion callback
 * calls Step with the following leg. With 2 seconds out and 1 second for the second duration, a
 * round takes 1 + 2 + 1 = 4 seconds.
 */
#include "puzzle/props/ping_pong_translate.h"

#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"

namespace mw {

void PingPongTranslate::Describe(TypeBuilder<PingPongTranslate>& t) {
    t.Field("targetLocalPosition", &PingPongTranslate::targetLocalPosition);
    t.Field("initialLocalPosition", &PingPongTranslate::initialLocalPosition);
    t.Field("firstMovementDuration", &PingPongTranslate::firstMovementDuration).Min(0);
    t.Field("secondMovementDuration", &PingPongTranslate::secondMovementDuration).Min(0);
}

const char* PingPongTranslate::PhaseName(Phase p) {
    switch (p) {
        case Phase::Hold:
            return "hold";
        case Phase::Out:
            return "out";
        case Phase::Back:
            return "back";
        default:
            return "idle";
    }
}

void PingPongTranslate::OnStart() {
    // Replaces any value loaded for this field, so the way back always ends where the object stood
    // at the start.
    initialLocalPosition = GetTransform().LocalPosition();
    // Only the sum is tested, because one positive duration is enough to make every round take
    // time.
    if (firstMovementDuration + secondMovementDuration <= 0) {
        // Three zero-length legs would complete each other within one frame, for ever.
        Log::Error("PingPongTranslate : \"" + Owner().Name() + "\" has no movement duration; it stays put");
        return;
    }
    Step(Phase::Hold);
}

void PingPongTranslate::Step(Phase next) {
    _phase = next;
    Transform& t = GetTransform();
    TweenHandle h;
    Phase after = Phase::Hold;
    switch (next) {
        case Phase::Hold:
            // A move to the place where the object already stands, used as a timer so that the
            // wait ends through the same callback as the real moves.
            h = Tween::LocalMove(t, initialLocalPosition, secondMovementDuration);
            after = Phase::Out;
            break;
        case Phase::Out:
            h = Tween::LocalMove(t, targetLocalPosition, firstMovementDuration);
            after = Phase::Back;
            break;
        // Back is handled here.
        default:
            h = Tween::LocalMove(t, initialLocalPosition, secondMovementDuration);
            after = Phase::Hold;
            break;
    }
    h.OnComplete([this, after] {
        // Hold follows only Back, so a round is counted as the way back ends; the first Hold,
        // entered from OnStart, adds nothing.
        if (after == Phase::Hold) ++_rounds;
        Step(after);
    });
}

}  // namespace mw
