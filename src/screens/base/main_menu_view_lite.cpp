/*
 * Gives the lite menu its level text and play control on top of MainMenuCommon.
 */
#include "screens/base/main_menu_view_lite.h"

#include "framework/game_manager/game_manager.h"
#include "platform/ui/label.h"

namespace mw::BaseTemplate {

void MainMenuViewLite::HandleOnLevelReady() {
    if (Label* label = m_Level.Get()) label->SetText(LevelText());
}

void MainMenuViewLite::OnPlayLevel() {
    GameManager* gm = m_GameManager.Get();
    if (!gm || !gm->IsLevelSetup()) return;
    // An instant hide ends input here, before the state change runs.
    Hide(true);
    if (GlobalStateManager* gs = m_GSMManager.Get()) gs->ChangeGameState(GameState::GAME);
}

}  // namespace mw::BaseTemplate
