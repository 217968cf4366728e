#pragma once
// TouchSphereFeedback: the little sphere left where the player touched. Init(d) puts it on the
// layer kRecordLayer (what gallery recordings draw), starts it at scale 0.3 and shrinks it to
// nothing over d game seconds, then destroys its object. Main thread.
#include "platform/core/component.h"

namespace mw {

class TouchSphereFeedback : public Component {
    MW_COMPONENT(TouchSphereFeedback, Component)

  public:
    static void Describe(TypeBuilder<TouchSphereFeedback>& t);

    static constexpr int kRecordLayer = 9;
    static constexpr float kStartScale = 0.3f;

    void Init(float duration);
};

}  // namespace mw
