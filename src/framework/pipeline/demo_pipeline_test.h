#pragma once
// DemoPipeLineTest: lets the template's demo levels run through the pipeline without play: six
// game seconds after its first frame it wins the level (GlobalStateManager to SUCCESS).
#include "platform/core/component.h"

namespace mw::BaseTemplate {

class DemoPipeLineTest : public Component {
    MW_COMPONENT(DemoPipeLineTest, Component)

  public:
    static constexpr float kDelay = 6;

    void OnStart() override;
    void End();
};

}  // namespace mw::BaseTemplate
