/*
 * Turns a continue, tapped or timed, into one load of the next scene, using the pipeline held by
 * the leveling manager.
 */
#include "screens/base/success_view.h"

#include "framework/pipeline/level_scene_loading.h"
#include "screens/base/timed_continue_view_impl.h"
#include "screens/base/view_impl.h"

namespace mw::BaseTemplate {

template class View<SuccessView, ISuccessView>;
template class TimedContinueView<SuccessView, ISuccessView>;

void SuccessView::OnContinueButton() {
    Continue();
}

void SuccessView::Continue() {
    Log::Info(std::string("Succes view : Continue !") + (_onContinue ? "True" : "False"));
    // Dropped before the _onContinue check, so a tap also stops the timer from continuing a second
    // time.
    CancelTimedContinue();
    if (_onContinue) return;

    ILevelingManager* leveling = GetEngine().FindAny<ILevelingManager>();
    if (!leveling) {
        Log::Error("SuccessView : no leveling manager in the scene; the next level cannot be loaded");
        return;
    }
    AssetRef<LevelPipelineScriptable> pipeline = leveling->GetLevelPipeline();
    if (!pipeline) {
        Log::Error(
            "SuccessView : the leveling manager has no level pipeline; the next level cannot be loaded");
        return;
    }
    // Set only after both lookups succeeded; set earlier, a failed continue would block the next
    // try.
    _onContinue = true;
    LoadStoredLevelScene(GetEngine(), pipeline.get(), FallbackScene::ActiveScene(), false);
}

}  // namespace mw::BaseTemplate
