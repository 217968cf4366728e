#pragma once
// The executable's main loop: parses the command line, sets up the engine, its data folder and
// services, loads the entry scene and runs frames windowed, headless (virtual clock) or under the
// automation driver.
#include <functional>

#include "platform/app/app_options.h"

namespace mw {

class Engine;

struct GameSetup {
    // The game's name, --help line and options of its own.
    GameCommandLine commandLine;
    // Registers the game's component and asset types and its driver commands (before any engine).
    std::function<void()> registerAll;
    // Runs once the engine exists, before the first scene load (services, game-wide settings).
    std::function<void(Engine&, const AppOptions&)> configure;
    // A run that replaces play (--check-levels); returns the exit code, or nullopt to play.
    std::function<std::optional<int>(Engine&, const AppOptions&)> runInstead;
};

int RunApplication(int argc, char** argv, const GameSetup& setup);

// The engine's own component and asset types and driver commands (tests that need them call it).
void RegisterEngineTypesAndCommands();

// Frame loop without a window: `frames` or `seconds` of virtual time (1/60 s a frame by default), or
// until the game asks to quit. A pure function of its inputs.
void RunHeadless(Engine& engine, const AppOptions& options);

}  // namespace mw
