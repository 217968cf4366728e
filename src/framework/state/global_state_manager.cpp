/*
 * Converts game states to and from their names, and applies state changes to the scene's manager,
 * announcing them to subscribers.
 */
#include "framework/state/global_state_manager.h"

#include "platform/core/field_codec.h"

namespace mw::BaseTemplate {

const char* ToString(GameState state) {
    switch (state) {
        case GameState::MAIN_MENU:
            return "MAIN_MENU";
        case GameState::GAME:
            return "GAME";
        case GameState::SUCCESS:
            return "SUCCESS";
        case GameState::FAILURE:
            return "FAILURE";
    }
    return "UNKNOWN";
}

std::optional<GameState> ParseGameState(std::string_view name) {
    // Compares with ToString's own spellings, so the two directions agree; "game" or "UNKNOWN"
    // gives nullopt.
    for (GameState s : {GameState::MAIN_MENU, GameState::GAME, GameState::SUCCESS, GameState::FAILURE})
        if (name == ToString(s)) return s;
    return std::nullopt;
}

bool IsKnownGameState(GameState state) {
    const auto v = static_cast<std::int32_t>(state);
    return v >= 0 && v <= 3;
}

void GlobalStateManager::Describe(TypeBuilder<GlobalStateManager>& t) {
    t.Field("StartState", &GlobalStateManager::StartState);
}

void GlobalStateManager::Init() {
    // With StartState left at MAIN_MENU this equals the initial CurrentGameState, so no event is
    // raised.
    ChangeGameState(StartState);
}

void GlobalStateManager::ChangeGameState(GameState state) {
    if (state == CurrentGameState) return;
    // Stored before the event, so a subscriber that reads CurrentGameState sees the new state.
    CurrentGameState = state;
    if (OnGameStateChanged.HasSubscribers()) OnGameStateChanged.Raise(state);
}

}  // namespace mw::BaseTemplate
