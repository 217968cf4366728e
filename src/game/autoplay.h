#pragma once
// AutoPlayer: plays the level sequence by itself, as a demo (--autoplay), windowed or headless: it
// starts each level from the main menu, presses the level's designer solution, and continues from the
// end screens to the next level. It never sits on a level for good: once the solution's presses are
// spent and the level shows no progress (no move, no stop filled) for a while, it presses a colour
// that still has stops to fill, and after that retries the level; each of these is a log line.
//
// Given a list of levels (--autoplay-levels, the browser benchmark's walk), it plays those instead,
// in order: each for a set time from the start of play, or to its end screen, then the next, without
// pressing the end screens' continue; the last one plays on as the sequence would.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine_module.h"

namespace mw {
class Engine;
}

namespace mw::game {

// A solution press is due once the time in play reaches its time less this: a press timed on a
// frame's edge stays on that frame however long the process has run (the clock's rounding grows
// with it). The level checker uses the same rule, so both press on the same frames.
inline constexpr double kPressTolerance = 1e-6;

// One level of a list: a pipeline level (0-based, loaded the way the end screens load the stored
// level) or, when `level` is negative, a scene by its path (bonus levels).
struct AutoPlayStop {
    int level = -1;
    std::string scene;
    bool operator==(const AutoPlayStop&) const = default;
};

// "3", "1-10", "bonus_02" (scenes/bonus_02), comma-separated, level numbers from 1. nullopt with
// `error` set on anything else; scene names are letters, digits and '_' only, so a list can only
// name a scene file of the build's scenes/ folder.
std::optional<std::vector<AutoPlayStop>> ParseAutoPlayLevels(std::string_view text, std::string& error);

struct AutoPlaySettings {
    // Unscaled seconds the demo lingers on the main menu and on the end screens.
    double menuPause = 1.5;
    double endPause = 3.0;
    // Unscaled seconds without progress, after the last press, before it steps in.
    double stallSeconds = 15.0;
    // Extra presses tried on a stalled level before it is retried.
    int pressesBeforeRetry = 2;
    // The levels to play instead of the sequence from the stored level (empty: the sequence).
    std::vector<AutoPlayStop> levels;
    // With a list: unscaled seconds from the start of a level's play to the next level, whatever
    // its end screens show meanwhile; 0 plays each to its end screen (and endPause on it).
    double levelSeconds = 0;
};

class AutoPlayer : public EngineModule {
  public:
    explicit AutoPlayer(Engine& engine) : _engine(engine) {}
    void Configure(const AutoPlaySettings& settings) { _settings = settings; }
    void AfterFrame() override;
    void SceneLoaded(Scene& scene) override;

    // Extra presses and retries since the process started (the level checker counts them as faults).
    int Interventions() const { return _interventions; }

  private:
    void Play(double inState, double now);
    void StepIn(double now);
    // With a list of levels: moves along it; true when it took the frame (the end screens are
    // not continued from).
    bool FollowList(double inState, double now);
    void GoToStop(std::size_t index, double now);

    Engine& _engine;
    AutoPlaySettings _settings;
    double _stateSince = 0;  // unscaled clock when the current game state was first seen
    int _state = -1;
    std::size_t _nextPress = 0;
    bool _continued = false;  // the end screen's continue was pressed
    int _successPresses = 0;  // continues pressed on this success screen (its second panel takes one)
    // Progress of the level in play: the last move count and filled-stop count seen, and when.
    int _moves = -1;
    int _filled = -1;
    double _progressAt = 0;
    int _extraPresses = 0;
    int _interventions = 0;
    // The list: the next stop to go to, whether the current level's play has started and when.
    std::size_t _nextStop = 0;
    bool _playing = false;
    double _playSince = 0;
};

}  // namespace mw::game
