#pragma once
// The screen manager: holds the level scene's four screens and shows the one of a GameState.
// IUIManager is how the game manager reaches it; UIManagerBase<T> is the template's implementation
// and UIManager its concrete component.
#include "framework/roles/role_ref.h"
#include "framework/roles/screen_roles.h"
#include "framework/state/game_state.h"
#include "framework/state/global_state_manager.h"
#include "framework/state/mono_singleton.h"
#include "platform/core/engine.h"

namespace mw::BaseTemplate {

class IUIManager {
  public:
    virtual ~IUIManager() = default;
    // Finds and initialises the screens, then shows the start state's screen at once.
    virtual void Init() = 0;
    // Hides every screen, then shows the one of `state`. A value outside the four states logs
    // "View not found" and leaves every screen hidden.
    virtual void ChangeView(GameState state, bool isShowInstant, bool isHideInstant) = 0;
    virtual void HideCurrentView(bool isHideInstant) = 0;
};

void LogViewNotFound();

template <class TUIManager>
class UIManagerBase : public MonoSingleton<TUIManager>, public IUIManager {
  public:
    using Super = MonoSingleton<TUIManager>;

    // Found by Init in the active scene; empty for a role the scene has no screen for.
    RoleRef<IMainMenuView> MainMenuView;
    RoleRef<IGameView> GameView;
    RoleRef<ISuccessView> SuccessView;
    RoleRef<IFailureView> FailureView;

    void Init() override {
        Scene* scene = this->GetEngine().ActiveScene();
        MainMenuView = scene ? scene->FindFirst<IMainMenuView>() : nullptr;
        if (auto* v = MainMenuView.Get()) v->Init();
        GameView = scene ? scene->FindFirst<IGameView>() : nullptr;
        if (auto* v = GameView.Get()) v->Init();
        SuccessView = scene ? scene->FindFirst<ISuccessView>() : nullptr;
        if (auto* v = SuccessView.Get()) v->Init();
        FailureView = scene ? scene->FindFirst<IFailureView>() : nullptr;
        if (auto* v = FailureView.Get()) v->Init();

        GlobalStateManager* gs = GlobalStateManager::Instance();
        ChangeView(gs ? gs->StartState : GameState::MAIN_MENU, true, true);
    }

    void ChangeView(GameState state, bool isShowInstant, bool isHideInstant) override {
        HideCurrentView(isHideInstant);
        IView* view = nullptr;
        switch (state) {
            case GameState::MAIN_MENU:
                view = MainMenuView.Get();
                break;
            case GameState::GAME:
                view = GameView.Get();
                break;
            case GameState::SUCCESS:
                view = SuccessView.Get();
                break;
            case GameState::FAILURE:
                view = FailureView.Get();
                break;
            default:
                LogViewNotFound();
                return;
        }
        if (view) view->Show(isShowInstant);
    }

    void HideCurrentView(bool isHideInstant) override {
        if (auto* v = MainMenuView.Get()) v->Hide(isHideInstant);
        if (auto* v = GameView.Get()) v->Hide(isHideInstant);
        if (auto* v = SuccessView.Get()) v->Hide(isHideInstant);
        if (auto* v = FailureView.Get()) v->Hide(isHideInstant);
    }
};

class UIManager : public UIManagerBase<UIManager> {
    MW_COMPONENT(UIManager, UIManagerBase<UIManager>)
};

}  // namespace mw::BaseTemplate
