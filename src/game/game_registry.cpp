#include "game/game_registry.h"

#include <iostream>

#include "framework/framework_registry.h"
#include "game/autoplay.h"
#include "game/level_checker.h"
#include "meta/meta_registry.h"
#include "meta/settings/settings_registry.h"
#include "monetisation/monetisation_registry.h"
#include "platform/audio/audio.h"
#include "platform/core/asset_database.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "puzzle/cameras/cameras_registry.h"
#include "puzzle/levels/level_solution.h"
#include "puzzle/props/props_registry.h"
#include "puzzle/puzzle_pieces_registry.h"
#include "puzzle/rules/rules_registry.h"
#include "screens/screens_registry.h"

namespace mw::game {

namespace {
constexpr const char* kAutoplayFlag = "--autoplay";
constexpr const char* kCheckLevelsFlag = "--check-levels";
constexpr const char* kSearchFlag = "--search";
}  // namespace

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
    RegisterMetaTypes();
    RegisterMetaCommands();
    RegisterMonetisationTypes();
    RegisterMonetisationCommands();
    RegisterSettingsTypes();
    RegisterSettingsCommands();
    // Every press of every canvas button of the game makes the same soft click.
    Button::SetPressListener([](Button& button) { button.GetEngine().GetModule<Audio>().Play("button", 0.7f); });
}

GameSetup MakeGameSetup() {
    GameSetup setup;
    setup.commandLine.name = "marbleway";
    setup.commandLine.description = "Marbleway: a marble puzzle game";
    setup.commandLine.flags = {{kAutoplayFlag, "Play the levels with their designers' solutions"},
                               {kCheckLevelsFlag, "Play every level's solution and report"},
                               {kSearchFlag, "With --check-levels: also search every level for a win cheaper than its "
                                             "solution (slow without optimisation: run it on the release build)"}};
    setup.registerAll = RegisterAll;
    setup.configure = [](Engine& engine, const AppOptions& options) {
        if (HasGameFlag(options, kAutoplayFlag)) engine.GetModule<AutoPlayer>();
    };
    setup.runInstead = [](Engine& engine, const AppOptions& options) -> std::optional<int> {
        if (!HasGameFlag(options, kCheckLevelsFlag)) return std::nullopt;
        CheckOptions check;
        check.searchCheaperWins = HasGameFlag(options, kSearchFlag);
        return CheckLevels(engine.Assets().Root().string(), std::cout, check);
    };
    return setup;
}

}  // namespace mw::game
