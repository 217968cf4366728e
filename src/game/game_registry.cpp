#include "game/game_registry.h"

#include "platform/core/type_registry_impl.h"

namespace mw::game {

void RegisterAll() { RegisterTypes<Transform>(); }

GameSetup MakeGameSetup() {
    GameSetup setup;
    setup.registerAll = RegisterAll;
    return setup;
}

}  // namespace mw::game
