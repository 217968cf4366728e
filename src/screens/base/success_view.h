#pragma once
// SuccessView: the template's screen of the SUCCESS state. Its continue loads the next level's scene
// by the level pipeline's rule, once: a second continue only logs its line.
#include "platform/core/ref.h"
#include "screens/base/view.h"

namespace mw {
class Button;
}

namespace mw::BaseTemplate {

class SuccessView;
class GameManager;
using SuccessViewBase = View<SuccessView, ISuccessView>;

class SuccessView : public SuccessViewBase {
    MW_COMPONENT(SuccessView, SuccessViewBase)

  public:
    static void Describe(TypeBuilder<SuccessView>& t);

    void Init() override;
    void Show(bool isInstant) override;
    void OnStart() override;
    virtual void OnContinueButton();
    // Loads the next scene (the same one again when the pipeline reloads it). Needs a leveling
    // manager in the scene; without one (or without a pipeline) nothing is loaded and a later
    // continue may try again.
    void Continue();

    bool OnContinue() const { return _onContinue; }

    // Designer values.
    bool _timed = false;
    float _duration = 5;  // seconds
    Ref<Button> _continueButton;

  protected:
    Ref<GameManager> m_GameManager;
    bool _onContinue = false;
};

}  // namespace mw::BaseTemplate
