#include "game/autoplay.h"

#include "framework/state/global_state_manager.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "puzzle/levels/level_solution.h"
#include "puzzle/spawners/emitter_button.h"
#include "screens/base/failure_view.h"
#include "screens/base/success_view.h"

namespace mw::game {
namespace {
// How long the demo lingers on the menu and on the end screens, in real seconds.
constexpr double kMenuPause = 1.5;
constexpr double kEndPause = 3.0;
}  // namespace

void AutoPlayer::SceneLoaded(Scene&) {
    _state = -1;
    _nextPress = 0;
}

void AutoPlayer::AfterFrame() {
    using BaseTemplate::GameState;
    auto* states = BaseTemplate::GlobalStateManager::Instance();
    if (!states) return;
    const double now = _engine.GetClocks().unscaledNow;
    const int state = static_cast<int>(states->CurrentGameState);
    if (state != _state) {
        _state = state;
        _stateSince = now;
        _nextPress = 0;
    }
    const double inState = now - _stateSince;
    switch (states->CurrentGameState) {
        case GameState::MAIN_MENU:
            if (inState >= kMenuPause) states->ChangeGameState(GameState::GAME);
            break;
        case GameState::GAME: {
            auto* solution = _engine.FindAny<LevelSolution>();
            if (!solution) break;
            while (_nextPress < solution->Presses.size() && solution->Presses[_nextPress].Time <= inState) {
                const MColors color = solution->Presses[_nextPress++].Color;
                for (EmitterButton* b : _engine.FindAll<EmitterButton>())
                    if (b->Color() == color) _engine.GetModule<InputModule>().PressObject(b->Owner());
            }
            break;
        }
        case GameState::SUCCESS:
            if (inState >= kEndPause)
                if (auto* view = BaseTemplate::SuccessView::Instance()) {
                    view->OnContinueButton();
                    _stateSince = now + 3600;  // once per screen
                }
            break;
        case GameState::FAILURE:
            if (inState >= kEndPause)
                if (auto* view = BaseTemplate::FailureView::Instance()) {
                    view->OnContinueButton();
                    _stateSince = now + 3600;
                }
            break;
    }
}

}  // namespace mw::game
