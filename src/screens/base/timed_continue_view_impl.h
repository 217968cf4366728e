/*
 * Adds a button and an optional timer to View, both ending in the screen's OnContinueButton. Init
 * must run before a continue needs m_GameManager.
 */
#pragma once
// Member definitions of TimedContinueView<T, Role>. Included only by the .cpp of each end screen,
// after view_impl.h.
#include "framework/game_manager/game_manager.h"
#include "platform/core/field_codec.h"
#include "platform/ui/button.h"
#include "screens/base/timed_continue_view.h"

namespace mw::BaseTemplate {

template <class T, class Role>
void TimedContinueView<T, Role>::Describe(TypeBuilder<TimedContinueView>& t) {
    t.Field("_timed", &TimedContinueView::_timed);
    t.Field("_duration", &TimedContinueView::_duration).Min(0);
    t.Field("_continueButton", &TimedContinueView::_continueButton);
}

template <class T, class Role>
void TimedContinueView<T, Role>::Init() {
    Super::Init();
    m_GameManager = GameManager::Instance();
}

template <class T, class Role>
void TimedContinueView<T, Role>::Show(bool isInstant) {
    if (_timed) {
        // The countdown starts with this call, not at the end of the fade, and a Show on a screen
        // already shown restarts it.
        CancelTimedContinue();
        this->Invoke("OnContinueButton", _duration, [this] { OnContinueButton(); });
    }
    Super::Show(isInstant);
}

template <class T, class Role>
void TimedContinueView<T, Role>::OnStart() {
    if (Button* button = _continueButton.Get()) {
        // The Ref keeps a click from reaching a screen that is gone.
        Ref<T> self(static_cast<T*>(this));
        button->OnClick.Subscribe([self] {
            if (self) self->OnContinueButton();
        });
    }
}

template <class T, class Role>
void TimedContinueView<T, Role>::CancelTimedContinue() {
    // The name is the key of the pending call and must match the one Show passes to Invoke.
    this->CancelInvoke("OnContinueButton");
}

}  // namespace mw::BaseTemplate
