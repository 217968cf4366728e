#pragma once
// The level checker: plays every level of every pipeline headless with its designer's solution and
// requires a win with three stars, without a registered loss, within a minute of game time. It also
// tries short press sequences for a win with fewer moves than the designer's, and reports them.
#include <iosfwd>
#include <string>
#include <vector>

#include "puzzle/levels/level_solution.h"

namespace mw::game {

struct LevelRun {
    std::string scene;
    bool won = false;
    int score = -1;
    int moves = 0;
    int losses = 0;
    double gameSeconds = 0;
    std::string problem;  // empty when the run went as it should

    bool Passed() const { return problem.empty(); }
};

// Every scene the pipelines under assets/data/pipelines name, tutorial, looping then bonus, once each.
std::vector<std::string> PipelineScenes(const std::string& assetsDir);

struct PlayLimits {
    double maxGameSeconds = 60;
    // Give up this many unscaled seconds after the last press (0: only at maxGameSeconds).
    double settleSeconds = 0;
};

// Plays `scene` in a fresh engine: presses `presses` (the scene's own LevelSolution when null) after
// switching the game to GAME, until the level is won or a limit is reached.
LevelRun PlayLevel(const std::string& assetsDir, const std::string& scene, const std::vector<SolutionPress>* presses,
                   const PlayLimits& limits = {});

// Checks every level; writes one line per level, the cheaper wins found, and "N passed, N failed".
// Returns 0 when every level passes. `searchDepth` bounds the cheaper-win search (0: none).
int CheckLevels(const std::string& assetsDir, std::ostream& out, int searchDepth = 3);

}  // namespace mw::game
