#pragma once
// TimedContinueView<T, Role>: the base of the end screens that move on with a continue control.
// Init caches the scene's game manager; with _timed set, Show arranges OnContinueButton
// _duration seconds (game clock) later, replacing one still pending; the optional
// _continueButton calls OnContinueButton. Each screen says what continuing does.
// Member definitions live in timed_continue_view_impl.h; each screen's .cpp instantiates its base.
#include "platform/core/ref.h"
#include "screens/base/view.h"

namespace mw {
class Button;
}

namespace mw::BaseTemplate {

class GameManager;

template <class T, class Role>
class TimedContinueView : public View<T, Role> {
  public:
    using Super = View<T, Role>;
    static void Describe(TypeBuilder<TimedContinueView>& t);

    void Init() override;
    void Show(bool isInstant) override;
    void OnStart() override;
    virtual void OnContinueButton() = 0;

    // Designer values.
    bool _timed = false;
    float _duration = 5;  // seconds
    // The panel's continue control (optional: a timed screen needs none).
    Ref<Button> _continueButton;

  protected:
    // The pending timed continue, if any, is dropped.
    void CancelTimedContinue();

    Ref<GameManager> m_GameManager;
};

}  // namespace mw::BaseTemplate
