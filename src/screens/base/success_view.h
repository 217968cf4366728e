#pragma once
// SuccessView: the template's screen of the SUCCESS state. Its continue loads the next level's scene
// by the level pipeline's rule, once: a second continue only logs its line.
#include "screens/base/timed_continue_view.h"

namespace mw::BaseTemplate {

class SuccessView;
using SuccessViewBase = TimedContinueView<SuccessView, ISuccessView>;

class SuccessView : public SuccessViewBase {
    MW_COMPONENT(SuccessView, SuccessViewBase)

  public:
    void OnContinueButton() override;
    // Loads the next scene (the same one again when the pipeline reloads it). Needs a leveling
    // manager in the scene; without one (or without a pipeline) nothing is loaded and a later
    // continue may try again.
    void Continue();

    bool OnContinue() const { return _onContinue; }

  protected:
    bool _onContinue = false;
};

}  // namespace mw::BaseTemplate
