#pragma once
// The level checker: plays every level of every pipeline headless with its designer's solution and
// requires a win with three stars, without a registered loss, within a minute of game time. It then
// plays the game's pipeline from a fresh start in one process, in order, as a player would (the
// demo player), and requires each level to be won there as it was alone (same moves and stars). On request it
// also tries short press sequences for a win with fewer moves than the designer's; any it finds fails the
// check.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "puzzle/levels/level_solution.h"

namespace mw {
class Engine;
}

namespace mw::game {

struct LevelRun {
    std::string scene;
    bool won = false;
    int score = -1;
    int moves = 0;
    int losses = 0;
    double gameSeconds = 0;
    // Frames from the start of play to the end of the run, and the marbles' poses then: two runs
    // of one level with the same presses match in both when play is a function of the presses.
    long frames = 0;
    std::uint64_t fingerprint = 0;
    // Cannon levels (a LevelSolution marked Cannon) are played with a run on, and their solution must
    // collect a coin.
    bool cannon = false;
    int coinsLaidOut = 0;
    int coinsCollected = 0;
    std::string problem;  // empty when the run went as it should

    bool Passed() const { return problem.empty(); }
};

// The levels one world groups, numbered as a player meets them along the road (the first is 1).
struct RoadWorld {
    int world = 0;                // 1-based; past the worlds the game names, the last one's number
    bool afterLastWorld = false;  // the levels that come after every world has been passed
    int firstLevel = 0;
    std::vector<std::string> scenes;
};

// The first pipeline variant's tutorial and looping scenes in play order, grouped as
// data/worlds/worlds counts them: LevelPerWorld levels a world from the first level on, and the
// levels past the last world together after it.
std::vector<RoadWorld> RoadWorlds(const std::string& assetsDir);

// Every scene the pipelines under assets/data/pipelines name, tutorial, looping then bonus, once each.
std::vector<std::string> PipelineScenes(const std::string& assetsDir);
// The gold-run levels, made for cannon mode: every scene under assets/scenes/cannon, by name. No
// pipeline lists them; the checker plays them alone.
std::vector<std::string> CannonScenes(const std::string& assetsDir);

struct PlayLimits {
    // Unscaled seconds on the main menu before play, long enough for the level's opening motion
    // (the queues sliding into their hoppers) to end; the in-order road waits as long.
    double menuSeconds = 1.5;
    double maxGameSeconds = 60;
    // Give up this many unscaled seconds after the last press (0: only at maxGameSeconds).
    double settleSeconds = 0;
    // The level's random seed (0: its own, named by its path).
    std::int32_t seed = 0;
    // When set, a line per moving marble every `traceFrames` frames of play, for a designer.
    std::ostream* trace = nullptr;
    int traceFrames = 15;
    // Observers for the benchmarks, none by default: play begins (the game state is GAME, before the
    // first frame of play), a frame of play ended (`pressed`: a press went in before it), play ended.
    std::function<void()> playStarted;
    std::function<void(bool pressed)> framePlayed;
    std::function<void()> playEnded;
};

// Plays `scene` in a fresh engine: presses `presses` (the scene's own LevelSolution when null) after
// switching the game to GAME, until the level is won or a limit is reached.
LevelRun PlayLevel(const std::string& assetsDir, const std::string& scene,
                   const std::vector<SolutionPress>* presses, const PlayLimits& limits = {});

// The same in an engine that already runs (its services started): loads `scene`, then plays it.
LevelRun PlayLevelIn(Engine& engine, const std::string& scene, const std::vector<SolutionPress>* presses,
                     const PlayLimits& limits = {});

// Plays the game from a fresh start in one engine with the demo player, through the pipeline the game
// picks, until its last looping level is won or a level is not won within `limits`. One run per level
// played, in order; `problem` says why the road ended early.
std::vector<LevelRun> PlayPipelineInOrder(const std::string& assetsDir, std::string& problem,
                                          const PlayLimits& limits = {});

struct CheckOptions {
    // Look for wins cheaper than the designer's (every colour sequence shorter than the solution, on
    // the search's timing grid), and report mashing and the difficulty figure.
    bool searchCheaperWins = false;
    // Solution runs under seeds 1..N besides the level's own.
    int seeds = 20;
    // Play the pipeline in order after the levels alone.
    bool inOrder = true;
    // Check only this scene, in this process (no in-order road).
    std::string scene;
    // Levels checked at once, each in a process of `executable` (0: one per core).
    int jobs = 0;
    std::string executable;  // empty: this process's own
    // Write the designer's table here (empty: none).
    std::string report;
};

// Checks every level; writes one line per level and per level played in order, the cheaper wins
// found, and "N passed, N failed". Returns 0 when every check passes and no cheaper win exists.
int CheckLevels(const std::string& assetsDir, std::ostream& out, const CheckOptions& options = {});

// "PASS scene: won, 3 stars, ..." or "FAIL scene: ... - why".
std::string RunLine(const LevelRun& run);

}  // namespace mw::game
