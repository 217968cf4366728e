/*
 * Instantiates the failure screen's two template bases and turns a continue into a scene reload;
 * without a game manager it logs an error and reloads nothing.
 */
#include "screens/base/failure_view.h"

#include "screens/base/timed_continue_view_impl.h"
#include "screens/base/view_impl.h"

namespace mw::BaseTemplate {

template class View<FailureView, IFailureView>;
template class TimedContinueView<FailureView, IFailureView>;

void FailureView::OnContinueButton() {
    CancelTimedContinue();
    if (GameManager* gm = m_GameManager.Get()) {
        gm->ReloadScene(false);
    } else {
        Log::Error("FailureView : no game manager; the level cannot be reloaded");
    }
}

}  // namespace mw::BaseTemplate
