/*
 * Plays the game without a person, either onward from level to level or through a given list of
 * stops. ParseAutoPlayLevels turns the list's text into stops. AfterFrame notes state changes and
 * their times, lets FollowList decide whether to move to another stop, and otherwise acts for the
 * current state: leaves the menu, calls Play, or presses continue on an end screen. Play makes the
 * solution's presses on time and calls StepIn when the level stalls. Scene loads reset the
 * per-level state, while the position in the list carries on.
 */
#include "game/autoplay.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include "framework/leveling/leveling_manager_base.h"
#include "framework/pipeline/level_scene_loading.h"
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

// Presses every emitter button of the colour through the input module, not just the first one
// found.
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

// A whole number filling `text`, or nullopt.
std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the parse to end at the end of the text refuses "12a"; a number too large for int
    // is refused through ec.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::vector<AutoPlayStop>> ParseAutoPlayLevels(std::string_view text, std::string& error) {
    // More than any pipeline holds; a range beyond it is a typing slip, not a walk to make.
    constexpr int kMostStops = 10000;
    std::vector<AutoPlayStop> stops;
    std::size_t at = 0;
    // The <= gives an empty text or a trailing comma one last empty item, which is reported as an
    // error: for "1," the second pass starts at 2, equal to the size. As a full example,
    // "3-5,Boss" becomes levels 2, 3 and 4, counted from 0, and then the scene "scenes/Boss".
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string_view item = text.substr(at, comma - at);
        at = comma + 1;
        if (item.empty()) {
            error = "an empty item in \"" + std::string(text) + "\"";
            return std::nullopt;
        }
        // A leading digit commits the item to being a number or a range, so a scene whose name
        // starts with a digit cannot be listed.
        if (std::isdigit(static_cast<unsigned char>(item[0]))) {
            const std::size_t dash = item.find('-');
            const std::optional<int> from = WholeNumber(item.substr(0, dash));
            const std::optional<int> to =
                dash == std::string_view::npos ? from : WholeNumber(item.substr(dash + 1));
            // The difference is one less than the number of levels in the range, hence >=: on an
            // empty list "1-10000" gives 9999 and passes, while "1-10001" is refused. A missing
            // end such as "3-" fails because WholeNumber refuses empty text.
            if (!from || !to || *from < 1 || *to < *from ||
                *to - *from + static_cast<int>(stops.size()) >= kMostStops) {
                error = "\"" + std::string(item) + "\" is not a level number (from 1) or a range of them";
                return std::nullopt;
            }
            for (int n = *from; n <= *to; ++n) stops.push_back({n - 1, {}});
            continue;
        }
        const bool name = std::all_of(item.begin(), item.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        });
        if (!name || stops.size() >= kMostStops) {
            error = "\"" + std::string(item) + "\" is not a level number, a range or a scene name";
            return std::nullopt;
        }
        // Level -1 marks a stop that is loaded by scene path; GoToStop tests for it.
        stops.push_back({-1, "scenes/" + std::string(item)});
    }
    return stops;
}

void AutoPlayer::SceneLoaded(Scene&) {
    _playing = false;
    // Forces the next AfterFrame to treat the state as new, which restarts its clock and clears
    // the remaining counters. _nextStop is left alone so that the list goes on after the load.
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
    // _playing stays set until the next scene load, so the time limit of a listed level counts
    // from the start of play and runs on through an end screen.
    if (states->CurrentGameState == GameState::GAME && !_playing) {
        _playing = true;
        _playSince = now;
    }
    // True means the list has dealt with this frame, so the state handling below must not act as
    // well.
    if (!_settings.levels.empty() && FollowList(inState, now)) return;
    switch (states->CurrentGameState) {
        case GameState::MAIN_MENU:
            if (inState >= _settings.menuPause) {
                states->ChangeGameState(GameState::GAME);
                // Play counts from this very frame, as the level checker counts it, so the solution's
                // presses fall on the same frames of the level whoever plays it.
                if (states->CurrentGameState == GameState::GAME) {
                    // Recording the new state here keeps the next AfterFrame from seeing a change,
                    // which would reset _nextPress and repeat presses already made by Play.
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

// _nextStop is one past the stop being played: 0 means not begun, and size() + 1 means finished.
// With three stops it runs 0, 1, 2, 3, 4. Once finished, this returns false at the top and normal
// play goes on.
bool AutoPlayer::FollowList(double inState, double now) {
    using BaseTemplate::GameState;
    const std::vector<AutoPlayStop>& stops = _settings.levels;
    if (_nextStop > stops.size()) return false;
    if (_nextStop == 0) {
        GoToStop(0, now);
        return true;
    }
    const GameState state = BaseTemplate::GlobalStateManager::Instance()->CurrentGameState;
    const bool ended = state == GameState::SUCCESS || state == GameState::FAILURE;
    // With a time limit set, only the time since play began counts, whatever the outcome. Without
    // one, the level must have ended and its end screen must have stood for endPause.
    const bool over = _settings.levelSeconds > 0 ? _playing && now - _playSince >= _settings.levelSeconds
                                                 : ended && inState >= _settings.endPause;
    // On an end screen this returns true, so AfterFrame does not press continue while the list is
    // waiting; during the menu or play it returns false, so the level is played as usual.
    if (!over) return ended;
    if (_nextStop < stops.size()) {
        GoToStop(_nextStop, now);
        return true;
    }
    Log::Info("AutoPlayer : the " + std::to_string(stops.size()) + " levels of the list are played");
    _nextStop = stops.size() + 1;
    return false;
}

void AutoPlayer::GoToStop(std::size_t index, double now) {
    const AutoPlayStop& stop = _settings.levels[index];
    // Both are set before the early returns below. A stop that cannot be loaded is therefore
    // passed over instead of tried again each frame, and a stop that needs no load still gets its
    // full time.
    _nextStop = index + 1;
    _playSince = now;
    const std::string what = stop.level >= 0 ? "level " + std::to_string(stop.level + 1) : stop.scene;
    Log::Info("AutoPlayer : list " + std::to_string(index + 1) + " of " +
              std::to_string(_settings.levels.size()) + ": " + what);
    if (stop.level < 0) {
        _engine.LoadScene(stop.scene);
        return;
    }
    auto* leveling = _engine.FindAny<BaseTemplate::ILevelingManager>();
    if (!leveling) {
        Log::Warning("AutoPlayer : no leveling manager in " + SceneName(_engine) + "; " + what +
                     " is not loaded");
        return;
    }
    // Read before SaveLevel replaces it, since the test below needs to know whether the level
    // really changed.
    const int before = leveling->GetLevel();
    leveling->SaveLevel(stop.level);
    const AssetRef<BaseTemplate::LevelPipelineScriptable> pipeline = leveling->GetLevelPipeline();
    const BaseTemplate::LevelSceneChoice choice = BaseTemplate::ChooseLevelScene(pipeline.get());
    // The first level of a list is often the one on show already: loading it again costs a load.
    const Scene* active = _engine.ActiveScene();
    if (before == stop.level && !choice.UsesFallback() && active && active->Path() == choice.path) return;
    BaseTemplate::LoadLevelScene(_engine, choice, BaseTemplate::FallbackScene::ActiveScene(), false);
}

void AutoPlayer::Play(double inState, double now) {
    auto* solution = _engine.FindAny<LevelSolution>();
    if (!solution) return;
    // The loop ends at the first press not yet due, so the presses must be sorted by time. Several
    // can fall in one frame, which lets a slow frame catch up.
    while (_nextPress < solution->Presses.size() &&
           solution->Presses[_nextPress].Time <= inState + kPressTolerance) {
        PressColor(_engine, solution->Presses[_nextPress++].Color);
        _progressAt = now;
    }
    const KVGameManager* manager = KVGameManager::Instance();
    if (!manager || manager->Succes()) return;
    const int moves = manager->MoveCount();
    const int filled = FilledStops(*manager);
    // A changed move count or number of filled stops counts as progress. Both start at -1 in a new
    // state, so the first reading also restarts the stall clock.
    if (moves != _moves || filled != _filled) {
        _moves = moves;
        _filled = filled;
        _progressAt = now;
    }
    // A stall is considered only when all of the solution's presses are made; until then a long
    // wait may be part of the solution.
    if (_nextPress < solution->Presses.size() || now - _progressAt < _settings.stallSeconds) return;
    StepIn(now);
}

// Relies on Play having checked that the game manager exists. It tries extra presses first and
// reloads the scene when they are used up or no colour qualifies: with pressesBeforeRetry at 2,
// the third stall in the same state reloads.
void AutoPlayer::StepIn(double now) {
    const KVGameManager* manager = KVGameManager::Instance();
    const std::string what =
        "AutoPlayer : " + SceneName(_engine) + " shows no progress for " +
        std::to_string(static_cast<int>(_settings.stallSeconds)) + " s (" + std::to_string(_filled) + " of " +
        std::to_string(manager->RequiredSlots().size()) + " stops, " + std::to_string(_moves) + " moves); ";
    // Restarting the stall clock gives each step another full stallSeconds to show an effect
    // before the next one.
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
