/*
 * Wins the level on a timer that OnStart sets; End does nothing when there is no
 * GlobalStateManager.
 */
#include "framework/pipeline/demo_pipeline_test.h"

#include "framework/state/global_state_manager.h"

namespace mw::BaseTemplate {

void DemoPipeLineTest::OnStart() {
    Invoke("End", kDelay, [this] { End(); });
}

void DemoPipeLineTest::End() {
    if (GlobalStateManager* gs = GlobalStateManager::Instance()) gs->ChangeGameState(GameState::SUCCESS);
}

}  // namespace mw::BaseTemplate
