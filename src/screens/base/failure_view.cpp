#include "screens/base/failure_view.h"

#include "framework/game_manager/game_manager.h"
#include "platform/ui/button.h"
#include "screens/base/view_impl.h"

namespace mw::BaseTemplate {

template class View<FailureView, IFailureView>;

void FailureView::Describe(TypeBuilder<FailureView>& t) {
    t.Field("_timed", &FailureView::_timed);
    t.Field("_duration", &FailureView::_duration).Min(0);
    t.Field("_continueButton", &FailureView::_continueButton);
}

void FailureView::Init() {
    FailureViewBase::Init();
    m_GameManager = GameManager::Instance();
}

void FailureView::Show(bool isInstant) {
    if (_timed) {
        CancelInvoke("OnContinueButton");
        Invoke("OnContinueButton", _duration, [this] { OnContinueButton(); });
    }
    FailureViewBase::Show(isInstant);
}

void FailureView::OnStart() {
    if (Button* button = _continueButton.Get()) {
        Ref<FailureView> self(this);
        button->OnClick.Subscribe([self] {
            if (self) self->OnContinueButton();
        });
    }
}

void FailureView::OnContinueButton() {
    CancelInvoke("OnContinueButton");
    if (GameManager* gm = m_GameManager.Get()) {
        gm->ReloadScene(false);
    } else {
        Log::Error("FailureView : no game manager; the level cannot be reloaded");
    }
}

}  // namespace mw::BaseTemplate
