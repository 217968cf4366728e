#pragma once
// AnimateOnTrigger: a decoration whose animation waits for the first regular marble to pass through
// its trigger. The animator (on this object, else the first below it) is switched off on creation and
// on for good when such a marble enters; later passes change nothing. Coin marbles and other
// colliders are ignored. Main thread.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class Animator;

class AnimateOnTrigger : public Component {
    MW_COMPONENT(AnimateOnTrigger, Component)

  public:
    static void Describe(TypeBuilder<AnimateOnTrigger>& t);

    bool Started() const;

    void OnCreate() override;
    void OnTriggerEnter(Collider& other) override;

  private:
    Ref<Animator> _animator;
};

}  // namespace mw
