#pragma once
// PingPongTranslate: a mover. From its first frame on it repeats, for ever: hold at its starting
// local position for secondMovementDuration, move to targetLocalPosition in firstMovementDuration,
// move back in secondMovementDuration, each with the tweens' default ease. A kinematic body on the
// object is carried along by physics. Game clock. Main thread.
#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace mw {

class PingPongTranslate : public Component {
    MW_COMPONENT(PingPongTranslate, Component)

  public:
    static void Describe(TypeBuilder<PingPongTranslate>& t);

    enum class Phase { Idle, Hold, Out, Back };
    Phase CurrentPhase() const { return _phase; }
    static const char* PhaseName(Phase p);
    // Completed hold-out-back rounds.
    int Rounds() const { return _rounds; }

    void OnStart() override;

    // ---- designer values ----
    glm::vec3 targetLocalPosition{0};
    glm::vec3 initialLocalPosition{0};  // taken on the first frame
    float firstMovementDuration = 1;    // seconds out
    float secondMovementDuration = 1;   // seconds of the hold, and of the way back

  private:
    void Step(Phase next);

    Phase _phase = Phase::Idle;
    int _rounds = 0;
};

}  // namespace mw
