#pragma once
// SleepOnStart: puts its object's rigid body to sleep on creation, so a prop rests where it was
// placed until something touches it. Main thread.
#include "platform/core/component.h"

namespace mw {

class SleepOnStart : public Component {
    MW_COMPONENT(SleepOnStart, Component)

  public:
    static void Describe(TypeBuilder<SleepOnStart>& t);
    void OnCreate() override;
};

}  // namespace mw
