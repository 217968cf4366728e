#pragma once
// Registration of the puzzle rules' types and automation-driver commands.
namespace mw {

// KVGameManager.
void RegisterPuzzleRulesTypes();
// "read_moves": the move count, the required stops, whether the level is won, and once it is won its
// score (stars) and reward (coins).
void RegisterPuzzleRulesCommands();

}  // namespace mw
