#include "game/autoplay.h"

#include <string>

#include "framework/state/global_state_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "puzzle/levels/level_solution.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/rules/kv_game_manager.h"
#include "puzzle/spawners/emitter_button.h"
#include "puzzle/spawners/marble_spawner.h"
#include "puzzle/stops/marble_stop.h"
#include "screens/base/failure_view.h"
#include "screens/base/success_view.h"

namespace mw::game {
namespace {

void PressColor(Engine& engine, MColors color) {
    for (EmitterButton* b : engine.FindAll<EmitterButton>())
        if (b->Color() == color) engine.GetModule<InputModule>().PressObject(b->Owner());
}

int FilledStops(const KVGameManager& manager) {
    int n = 0;
    for (const Ref<MarbleStop>& s : manager.RequiredSlots())
        if (const MarbleStop* stop = s.Get(); stop && stop->IsDone()) ++n;
    return n;
}

// A colour that still has required stops to fill and marbles to fire, spawners in scene order.
bool ColorToPressOn(Engine& engine, const KVGameManager& manager, MColors& out) {
    for (MarbleSpawner* s : engine.FindAll<MarbleSpawner>()) {
        if (s->RemainingMarblesCount() > 0 && !manager.IsColorCompleted(s->Color())) {
            out = s->Color();
            return true;
        }
    }
    return false;
}

std::string SceneName(Engine& engine) {
    const Scene* scene = engine.ActiveScene();
    return scene ? scene->Path() : std::string("the level");
}

}  // namespace

void AutoPlayer::SceneLoaded(Scene&) {
    _state = -1;
    _nextPress = 0;
    _continued = false;
    _successPresses = 0;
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
        _continued = false;
        _successPresses = 0;
        _moves = -1;
        _filled = -1;
        _progressAt = now;
        _extraPresses = 0;
    }
    const double inState = now - _stateSince;
    switch (states->CurrentGameState) {
        case GameState::MAIN_MENU:
            if (inState >= _settings.menuPause) {
                states->ChangeGameState(GameState::GAME);
                // Play counts from this very frame, as the level checker counts it, so the solution's
                // presses fall on the same frames of the level whoever plays it.
                if (states->CurrentGameState == GameState::GAME) {
                    _state = static_cast<int>(GameState::GAME);
                    _stateSince = now;
                    Play(0, now);
                }
            }
            break;
        case GameState::GAME:
            Play(inState, now);
            break;
        case GameState::SUCCESS:
            // The success screen appears once the publisher SDK confirms the level (the stored level
            // has moved on by then); continuing earlier would load the same level again.
            // The first continue may open the second panel (or an offer); the next one leaves.
            if (auto* view = BaseTemplate::SuccessView::Instance();
                view && view->IsDisplayed() && !view->OnContinue() && _successPresses < 3 &&
                inState >= _settings.endPause + 0.5 * _successPresses) {
                view->OnContinueButton();
                ++_successPresses;
            }
            break;
        case GameState::FAILURE:
            if (auto* view = BaseTemplate::FailureView::Instance();
                view && view->IsDisplayed() && !_continued && inState >= _settings.endPause) {
                view->OnContinueButton();
                _continued = true;
            }
            break;
    }
}

void AutoPlayer::Play(double inState, double now) {
    auto* solution = _engine.FindAny<LevelSolution>();
    if (!solution) return;
    while (_nextPress < solution->Presses.size() &&
           solution->Presses[_nextPress].Time <= inState + kPressTolerance) {
        PressColor(_engine, solution->Presses[_nextPress++].Color);
        _progressAt = now;
    }
    const KVGameManager* manager = KVGameManager::Instance();
    if (!manager || manager->Succes()) return;
    const int moves = manager->MoveCount();
    const int filled = FilledStops(*manager);
    if (moves != _moves || filled != _filled) {
        _moves = moves;
        _filled = filled;
        _progressAt = now;
    }
    if (_nextPress < solution->Presses.size() || now - _progressAt < _settings.stallSeconds) return;
    StepIn(now);
}

void AutoPlayer::StepIn(double now) {
    const KVGameManager* manager = KVGameManager::Instance();
    const std::string what =
        "AutoPlayer : " + SceneName(_engine) + " shows no progress for " +
        std::to_string(static_cast<int>(_settings.stallSeconds)) + " s (" + std::to_string(_filled) + " of " +
        std::to_string(manager->RequiredSlots().size()) + " stops, " + std::to_string(_moves) + " moves); ";
    _progressAt = now;
    ++_interventions;
    MColors color = MColors::Blue;
    if (_extraPresses < _settings.pressesBeforeRetry && ColorToPressOn(_engine, *manager, color)) {
        ++_extraPresses;
        Log::Warning(what + "pressing " + ToString(color));
        PressColor(_engine, color);
        return;
    }
    Log::Warning(what + "retrying the level");
    if (auto* gm = BaseTemplate::GameManager::Instance()) gm->ReloadScene(false);
}

}  // namespace mw::game
