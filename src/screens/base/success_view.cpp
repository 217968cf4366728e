#include "screens/base/success_view.h"

#include "framework/game_manager/game_manager.h"
#include "framework/pipeline/advanced_entry_loader.h"
#include "platform/ui/button.h"
#include "screens/base/view_impl.h"

namespace mw::BaseTemplate {

template class View<SuccessView, ISuccessView>;

void SuccessView::Describe(TypeBuilder<SuccessView>& t) {
    t.Field("_timed", &SuccessView::_timed);
    t.Field("_duration", &SuccessView::_duration).Min(0);
    t.Field("_continueButton", &SuccessView::_continueButton);
}

void SuccessView::Init() {
    SuccessViewBase::Init();
    m_GameManager = GameManager::Instance();
}

void SuccessView::Show(bool isInstant) {
    if (_timed) {
        CancelInvoke("OnContinueButton");
        Invoke("OnContinueButton", _duration, [this] { OnContinueButton(); });
    }
    SuccessViewBase::Show(isInstant);
}

void SuccessView::OnStart() {
    if (Button* button = _continueButton.Get()) {
        Ref<SuccessView> self(this);
        button->OnClick.Subscribe([self] {
            if (self) self->OnContinueButton();
        });
    }
}

void SuccessView::OnContinueButton() {
    Continue();
}

void SuccessView::Continue() {
    Log::Info(std::string("Succes view : Continue !") + (_onContinue ? "True" : "False"));
    CancelInvoke("OnContinueButton");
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
    _onContinue = true;
    if (pipeline->ReloadSameScene) {
        if (GameManager* gm = m_GameManager.Get()) {
            gm->ReloadScene(false);
        } else if (Scene* scene = GetEngine().ActiveScene()) {
            GetEngine().LoadScene(scene->Path());
        }
        return;
    }
    const std::string path = AdvancedEntryLoader::GetScenePath(*pipeline);
    if (!path.empty()) GetEngine().LoadScene(path);
}

}  // namespace mw::BaseTemplate
