#pragma once
// FailureView: the template's screen of the FAILURE state. Its continue reloads the level; a timed
// one continues by itself _duration seconds (game clock) after it was shown.
#include "screens/base/timed_continue_view.h"

namespace mw::BaseTemplate {

class FailureView;
using FailureViewBase = TimedContinueView<FailureView, IFailureView>;

class FailureView : public FailureViewBase {
    MW_COMPONENT(FailureView, FailureViewBase)

  public:
    // Reloads the active scene; cancels a pending timed continue first.
    void OnContinueButton() override;
};

}  // namespace mw::BaseTemplate
