#pragma once
// MarbleStopPusher: a stop that wakes another marble (ToPush) _pushDelay seconds after it catches
// one, whatever colour it caught. Its enter path records every eligible marble; the stay path is the
// stop's.
#include <glm/vec3.hpp>

#include "puzzle/stops/marble_stop.h"

namespace mw {

class MarbleStopPusher : public MarbleStop {
    MW_COMPONENT(MarbleStopPusher, MarbleStop)

  public:
    static void Describe(TypeBuilder<MarbleStopPusher>& t);

    // ToPush gets ActivateMarble(Force) and stops waiting for a push.
    void DelayedPush();

    void OnTriggerEnter(Collider& other) override;

    Ref<Marble> ToPush;
    glm::vec3 Force{0};

  private:
    float _pushDelay = 0;
};

}  // namespace mw
