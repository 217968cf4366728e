/*
 * Joins the game to the engine's application layer by building the set-up of a run: the command
 * line's options and three callbacks. One callback registers the game's types and commands, one
 * applies options to engine modules for an ordinary run, and one may do a different job altogether
 * and return its result in place of that run. The helpers above them turn option text into
 * settings. A number or level list that cannot be read is reported on the error stream and a
 * default takes its place, so a mistyped option does not stop the run.
 */
#include "game/game_registry.h"

#include <charconv>
#include <iostream>

#include "framework/framework_registry.h"
#include "game/autoplay.h"
#include "game/level_checker.h"
#include "game/replay.h"
#include "game/thumbnails.h"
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
// These names are used twice, in the table of flags that describes the command line and in the
// callbacks that look the options up. Sharing the constant keeps the two from drifting apart.
constexpr const char* kAutoplayFlag = "--autoplay";
constexpr const char* kAutoplayLevelsFlag = "--autoplay-levels";
constexpr const char* kAutoplaySecondsFlag = "--autoplay-seconds";
constexpr const char* kCheckLevelsFlag = "--check-levels";
constexpr const char* kSearchFlag = "--search";
constexpr const char* kSeedsFlag = "--seeds";
constexpr const char* kJobsFlag = "--jobs";
constexpr const char* kReportFlag = "--report";
constexpr const char* kReplayFlag = "--replay";
constexpr const char* kRecordFlag = "--record";
constexpr const char* kThumbnailsFlag = "--thumbnails";
constexpr const char* kTraceFlag = "--trace";

// A whole number option, or `fallback` with a line saying so.
int CountOption(const AppOptions& options, const char* flag, int fallback) {
    // An option without a value gives the fallback silently; the error line is for text that was
    // given and refused.
    const auto text = GameValue(options, flag);
    if (!text) return fallback;
    int value = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // Parsing stops at the first character that does not fit, so the end has to be compared too:
    // "12x" yields 12 with `end` on the x and is refused. Empty text and a number too large for an
    // int are caught by `ec`, and "-3" parses but fails the sign test.
    if (ec != std::errc() || end != text->data() + text->size() || value < 0) {
        std::cerr << flag << " expects a whole number >= 0, got \"" << *text << "\"; using " << fallback
                  << "\n";
        return fallback;
    }
    return value;
}

// The demo's list of levels and time on each; what cannot be read is said and left out.
AutoPlaySettings AutoPlayOptions(const AppOptions& options) {
    // Starts from the defaults and overwrites what was read successfully. A refused list therefore
    // leaves `levels` empty, which means the normal sequence, and a refused time leaves
    // `levelSeconds` at 0, which plays each level to its end screen.
    AutoPlaySettings settings;
    if (const auto list = GameValue(options, kAutoplayLevelsFlag)) {
        std::string error;
        if (auto stops = ParseAutoPlayLevels(*list, error))
            settings.levels = std::move(*stops);
        else
            std::cerr << kAutoplayLevelsFlag << ": " << error << "; playing the levels in sequence\n";
    }
    if (const auto text = GameValue(options, kAutoplaySecondsFlag)) {
        double seconds = -1;
        const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), seconds);
        // The range test does more than limit the time: from_chars also reads "inf" and "nan" as a
        // double. The first is above 3600 and the second compares false with both bounds, so
        // neither gets through.
        if (ec == std::errc() && end == text->data() + text->size() && seconds >= 0 && seconds <= 3600)
            settings.levelSeconds = seconds;
        else
            std::cerr << kAutoplaySecondsFlag << " expects seconds from 0 to 3600, got \"" << *text
                      << "\"; playing each level to its end\n";
    }
    return settings;
}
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
    Button::SetPressListener(
        [](Button& button) { button.GetEngine().GetModule<Audio>().Play("button", 0.7f); });
}

GameSetup MakeGameSetup() {
    GameSetup setup;
    setup.commandLine.name = "marbleway";
    setup.commandLine.description = "Marbleway: a marble puzzle game";
    // The third field is the name shown for the option's value, empty for a plain switch. The last
    // is true for the two options whose value may be left out; the callbacks test those with
    // HasGameFlag and read the value with an empty string as the default.
    setup.commandLine.flags = {
        {kAutoplayFlag, "Play the levels with their designers' solutions", "", false},
        {kAutoplayLevelsFlag,
         "With --autoplay: play these levels in order instead of the sequence (numbers from 1, "
         "ranges and scene names: 1-3,20,bonus_02)",
         "LIST", false},
        {kAutoplaySecondsFlag,
         "With --autoplay-levels: seconds of play on each level before the next (default: to its end)", "S",
         false},
        {kCheckLevelsFlag, "Play every level's solution and report (or only SCENE's)", "SCENE", true},
        {kSearchFlag,
         "With --check-levels: also search every level for a win cheaper than its "
         "solution (slow without optimisation: run it on the release build)",
         "", false},
        {kSeedsFlag, "With --check-levels: also play each solution under seeds 1..N (default 20)", "N",
         false},
        {kJobsFlag, "With --check-levels: levels checked at once (default: one per core)", "N", false},
        {kReportFlag, "With --check-levels: write the table of levels to FILE (Markdown)", "FILE", false},
        {kReplayFlag, "Play a saved replay headless and report how it ends", "FILE", false},
        {kRecordFlag, "Save the presses of each level played to FILE, as a replay", "FILE", false},
        {kTraceFlag, "With --replay: print the marbles in play every N frames", "N", false},
        {kThumbnailsFlag,
         "Development builds: render the shop's item pictures and the gallery's level pictures into "
         "DIR/ItemsThumbnails (default: the assets' resources folder)",
         "DIR", true}};
    setup.registerAll = RegisterAll;
    // The level list and the seconds are read under --autoplay alone. Without that flag they are
    // neither applied nor checked, so a mistake in them prints nothing.
    setup.configure = [](Engine& engine, const AppOptions& options) {
        if (HasGameFlag(options, kAutoplayFlag))
            engine.GetModule<AutoPlayer>().Configure(AutoPlayOptions(options));
        if (const auto file = GameValue(options, kRecordFlag))
            engine.GetModule<ReplayRecorder>().SetFile(*file);
    };
    // The order of the tests sets the precedence when several are given: a replay comes before
    // thumbnails, and thumbnails before the level check. With none of the three the result is
    // nullopt, which leaves the ordinary run to go ahead.
    setup.runInstead = [](Engine& engine, const AppOptions& options) -> std::optional<int> {
        if (const auto file = GameValue(options, kReplayFlag))
            return RunReplay(engine.Assets().Root().string(), *file, std::cout,
                             CountOption(options, kTraceFlag, 0));
        if (HasGameFlag(options, kThumbnailsFlag)) {
            // The flag without a value and the flag with an empty one both end up as "", and both
            // select the resources folder under the assets.
            const std::string dir = GameValue(options, kThumbnailsFlag).value_or("");
            return RunThumbnails(
                engine, dir.empty() ? engine.Assets().Root() / "resources" : std::filesystem::path(dir),
                std::cout);
        }
        if (!HasGameFlag(options, kCheckLevelsFlag)) return std::nullopt;
        CheckOptions check;
        check.searchCheaperWins = HasGameFlag(options, kSearchFlag);
        check.scene = GameValue(options, kCheckLevelsFlag).value_or("");
        // The default passed in is the one CheckOptions already holds, so the number of seeds is
        // decided in one place. For the jobs below, 0 stands for "not chosen" and CheckLevels
        // replaces it by the number of cores.
        check.seeds = CountOption(options, kSeedsFlag, check.seeds);
        check.jobs = CountOption(options, kJobsFlag, 0);
        check.report = GameValue(options, kReportFlag).value_or("");
        return CheckLevels(engine.Assets().Root().string(), std::cout, check);
    };
    return setup;
}

}  // namespace mw::game
