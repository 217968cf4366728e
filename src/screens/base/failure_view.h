#pragma once
// FailureView: the template's screen of the FAILURE state. Its continue reloads the level; a timed
// one continues by itself _duration seconds (game clock) after it was shown.
#include "platform/core/ref.h"
#include "screens/base/view.h"

namespace mw {
class Button;
}

namespace mw::BaseTemplate {

class FailureView;
class GameManager;
using FailureViewBase = View<FailureView, IFailureView>;

class FailureView : public FailureViewBase {
    MW_COMPONENT(FailureView, FailureViewBase)

  public:
    static void Describe(TypeBuilder<FailureView>& t);

    void Init() override;
    void Show(bool isInstant) override;
    void OnStart() override;
    // Reloads the active scene; cancels a pending timed continue first.
    virtual void OnContinueButton();

    // Designer values.
    bool _timed = false;
    float _duration = 5;  // seconds
    // The panel's continue control (optional: a timed screen needs none).
    Ref<Button> _continueButton;

  protected:
    Ref<GameManager> m_GameManager;
};

}  // namespace mw::BaseTemplate
