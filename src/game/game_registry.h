#pragma once
// Everything the game registers with the engine: component and asset types, driver commands, and
// the set-up of a run.
#include "platform/app/application.h"

namespace mw::game {

void RegisterAll();
GameSetup MakeGameSetup();

}  // namespace mw::game
