#pragma once
// What the level checker asks of one level, beyond its solution: does the solution win under other
// random seeds, is there a cheaper win, does mashing win, and how many colour orders of the
// designer's length win (the difficulty figure). Each level is probed in a process of its own, so
// the machine's cores share the work and no level's engine sees another's.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/level_checker.h"

namespace mw::game {

struct ProbeOptions {
    int seeds = 20;       // solution runs under seeds 1..N, besides the level's own
    bool search = false;  // the cheaper-win search, mashing and the difficulty figure
};

struct LevelProbe {
    std::string scene;
    LevelRun solution;                      // the designer's presses under the level's own seed
    std::vector<std::string> seedProblems;  // "seed 7: not won within 60 s"
    int seedsTried = 0;
    bool searched = false;
    int sequencesTried = 0;
    std::vector<std::string> cheaperWins;  // each the presses that won
    bool mashOrderWins = false;            // the designer's colours, 0.15 s apart
    bool mashTogetherWins = false;         // every colour at once, again every 0.15 s
    int winningOrders = -1;                // colour orders of the designer's length won with 3 stars
    // Every colour order of the designer's length, at the designer's timing and at each gap of the
    // search grid as a steady pace: how many were played and how many did not win with 3 stars.
    int designerLengthTried = 0;
    int designerLengthLost = 0;
    // Those that win, each the presses: what a designer reads to see which paces let a level through.
    std::vector<std::string> designerLengthWins;
    std::vector<std::string> mechanics;

    bool Passed() const { return solution.Passed() && seedProblems.empty() && cheaperWins.empty(); }
    // The share of those sequences that lose, in %: it rises with difficulty (-1: not measured).
    double LosingShare() const {
        return designerLengthTried > 0 ? 100.0 * designerLengthLost / designerLengthTried : -1.0;
    }
};

// The gaps tried between one press and the next in the cheaper-win search, in seconds.
extern const std::vector<float> kSearchGaps;
// Every press list of `length` presses: each colour sequence, the first press at 1 s, then each
// gap of kSearchGaps between presses.
std::vector<std::vector<SolutionPress>> SearchGrid(int length);

// The kit's mechanics a scene uses, read from the pieces it places.
std::vector<std::string> SceneMechanics(const std::filesystem::path& sceneFile);

LevelProbe ProbeLevel(const std::string& assetsDir, const std::string& scene, const ProbeOptions& options);

// Runs ProbeLevel for every scene in a child process of `executable` ("--check-levels SCENE"),
// `jobs` at a time; the results come back in the order of `scenes`. A child that dies or answers
// nothing gives a failed probe that says so.
std::vector<LevelProbe> ProbeInProcesses(const std::filesystem::path& executable,
                                         const std::string& assetsDir, const std::vector<std::string>& scenes,
                                         const ProbeOptions& options, int jobs);

nlohmann::json ProbeToJson(const LevelProbe& probe);
// The one line a child check prints for its parent to read.
std::string ProbeLine(const LevelProbe& probe);
LevelProbe ProbeFromJson(const nlohmann::json& j);

// The lines a probe adds to the checker's output: PASS/FAIL, seeds, cheaper wins, mashing.
void WriteProbeLines(const LevelProbe& probe, std::ostream& out);

// The designer's table: level, mechanics, presses, stars, winning orders, the losing share, seconds of
// play, mashing.
// `worlds`: the levels each world groups (RoadWorlds), for the table by world.
void WriteReport(const std::vector<LevelProbe>& probes, std::ostream& out,
                 const std::vector<RoadWorld>& worlds = {});

}  // namespace mw::game
