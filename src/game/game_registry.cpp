#include "game/game_registry.h"

#include "framework/framework_registry.h"

namespace mw::game {

// The game's own types and commands; the engine registers its own before this runs.
void RegisterAll() {
    RegisterFrameworkTypes();
    RegisterFrameworkCommands();
}

GameSetup MakeGameSetup() {
    GameSetup setup;
    setup.registerAll = RegisterAll;
    return setup;
}

}  // namespace mw::game
