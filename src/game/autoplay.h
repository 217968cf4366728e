#pragma once
// AutoPlayer: plays the level sequence by itself, as a demo (--autoplay), windowed or headless: it
// starts each level from the main menu, presses the level's designer solution, and continues from the
// end screens to the next level. It never sits on a level for good: once the solution's presses are
// spent and the level shows no progress (no move, no stop filled) for a while, it presses a colour
// that still has stops to fill, and after that retries the level; each of these is a log line.
#include <cstddef>

#include "platform/core/engine_module.h"

namespace mw {
class Engine;
}

namespace mw::game {

// A solution press is due once the time in play reaches its time less this: a press timed on a
// frame's edge stays on that frame however long the process has run (the clock's rounding grows
// with it). The level checker uses the same rule, so both press on the same frames.
inline constexpr double kPressTolerance = 1e-6;

struct AutoPlaySettings {
    // Unscaled seconds the demo lingers on the main menu and on the end screens.
    double menuPause = 1.5;
    double endPause = 3.0;
    // Unscaled seconds without progress, after the last press, before it steps in.
    double stallSeconds = 15.0;
    // Extra presses tried on a stalled level before it is retried.
    int pressesBeforeRetry = 2;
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
};

}  // namespace mw::game
