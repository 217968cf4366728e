/*
 * Adapts the base manager for bonus levels, which report their own world name to analytics, and
 * moves the stored level on after a win.
 */
#include "framework/game_manager/game_manager.h"

#include "framework/game_manager/game_manager_base_fields.h"

namespace mw::BaseTemplate {

template void GameManagerBase<GameManager>::Describe(TypeBuilder<GameManagerBase<GameManager>>& t);

void GameManager::OnCreate() {
    if (_isBonusLevel) _eventWorldString = "bonusWorld";
    GameManagerBase::OnCreate();
}

void GameManager::OnStart() {
    if (_isBonusLevel) _eventWorldString = "bonusWorld";
}

void GameManager::HandleSuccess() {
    if (LaunchedLevel() != -1 && CurrentLevel() != LaunchedLevel()) {
        GameManagerBase::HandleSuccess();
        return;
    }
    // Must precede the base call, which marks CurrentLevel() - 1 as completed: winning level 3
    // stores 4, then marks 3.
    if (!_isBonusLevel) SetCurrentLevel(CurrentLevel() + 1);
    GameManagerBase::HandleSuccess();
}

}  // namespace mw::BaseTemplate
