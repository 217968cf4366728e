#pragma once
// What the meta layer registers with the engine. Called by the game's registry (and by tests)
// before any engine is created.
namespace mw {

// The world list and the world banner.
void RegisterMetaTypes();
// Automation-driver commands: "read_worlds".
void RegisterMetaCommands();

}  // namespace mw
