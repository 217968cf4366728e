#pragma once
// What the game framework registers with the engine. Called by the game's registry (and by tests)
// before any engine is created.
namespace mw {

// Components and data assets of the framework (states, game manager, leveling, pipeline, remote
// values, developer tools).
void RegisterFrameworkTypes();
// Automation-driver commands: "read_game_state", "set_game_state", "read_level", and the tuning
// panel's (RegisterToolCommands).
void RegisterFrameworkCommands();
// "list_level_vars", "write_level_var", "toggle_level_vars_panel".
void RegisterToolCommands();

}  // namespace mw
