#pragma once
// Registration of the puzzle rules' types and automation-driver commands.
namespace mw {

// KVGameManager.
void RegisterPuzzleRulesTypes();
// "read_moves": the move count, the required stops and whether the level is won.
void RegisterPuzzleRulesCommands();

}  // namespace mw
