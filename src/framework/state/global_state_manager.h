#pragma once
// GlobalStateManager: the scene singleton holding the GameState of the running level. Each level
// scene has its own, created in MAIN_MENU; the state does not survive a scene load.
#include "framework/state/game_state.h"
#include "framework/state/mono_singleton.h"
#include "platform/core/event.h"

namespace mw::BaseTemplate {

class GlobalStateManager : public MonoSingleton<GlobalStateManager> {
    MW_COMPONENT(GlobalStateManager, MonoSingleton<GlobalStateManager>)

  public:
    static void Describe(TypeBuilder<GlobalStateManager>& t);

    // Raised after each real change, synchronously, in subscription order. A subscriber may change
    // the state again; that change is applied and announced inside the outer call.
    Event<GameState> OnGameStateChanged;
    // Designer value: the state the level starts in (applied by Init).
    GameState StartState = GameState::MAIN_MENU;
    // Writing it directly changes the state without an event.
    GameState CurrentGameState = GameState::MAIN_MENU;

    // ChangeGameState(StartState). Called once by the game manager, after it has subscribed.
    void Init();
    // The only operation that raises OnGameStateChanged; a change to the current state is ignored.
    void ChangeGameState(GameState state);
};

}  // namespace mw::BaseTemplate
