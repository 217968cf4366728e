#include "game/game_registry.h"

#include <iostream>

#include "framework/framework_registry.h"
#include "game/autoplay.h"
#include "game/level_checker.h"
#include "monetisation/monetisation_registry.h"
#include "platform/core/asset_database.h"
#include "platform/core/engine.h"
#include "puzzle/cameras/cameras_registry.h"
#include "puzzle/levels/level_solution.h"
#include "puzzle/props/props_registry.h"
#include "puzzle/puzzle_pieces_registry.h"
#include "puzzle/rules/rules_registry.h"
#include "screens/screens_registry.h"

namespace mw::game {

// The game's own types and commands; the engine registers its own before this runs.
void RegisterAll() {
    RegisterFrameworkTypes();
    RegisterFrameworkCommands();
    RegisterPuzzlePieceTypes();
    RegisterPuzzlePieceCommands();
    RegisterPuzzleRulesTypes();
    RegisterPuzzleRulesCommands();
    RegisterCameraTypes();
    RegisterCameraCommands();
    RegisterPropTypes();
    RegisterPropCommands();
    RegisterScreenTypes();
    RegisterScreenCommands();
    RegisterLevelTypes();
    RegisterMonetisationTypes();
    RegisterMonetisationCommands();
}

GameSetup MakeGameSetup() {
    GameSetup setup;
    setup.registerAll = RegisterAll;
    setup.configure = [](Engine& engine, const AppOptions& options) {
        if (options.autoplay) engine.GetModule<AutoPlayer>();
    };
    setup.runInstead = [](Engine& engine, const AppOptions& options) -> std::optional<int> {
        if (!options.checkLevels) return std::nullopt;
        CheckOptions check;
        check.searchCheaperWins = options.searchCheaperWins;
        return CheckLevels(engine.Assets().Root().string(), std::cout, check);
    };
    return setup;
}

}  // namespace mw::game
