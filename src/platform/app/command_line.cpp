/*
 * Reads the program's arguments into AppOptions, joining the platform's own options with the flags
 * a game declares. CLI11 first fills the options and some local text variables. The numbers, the
 * script path, the game flags and the remote overrides are then checked and copied by hand, since
 * they need rules or messages beyond the parser's.
 */
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <deque>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/app/app_options.h"

namespace mw {

std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& out, const GameCommandLine& game) {
    CLI::App app{game.description, game.name};
    app.set_version_flag("--version", game.name + " " + MW_VERSION);
    app.add_flag("--headless", out.headless, "Run without a window, on a virtual clock");
    // The last of repeated options wins, so wrapper scripts can give defaults that callers override.
    // Read as text and checked here: a number that overflows, or nan, would make a run that never ends.
    std::string frames, seconds;
    app.add_option("--frames", frames, "Stop after N frames")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--seconds", seconds, "Stop after S seconds")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--data-dir", out.dataDir,
                   "Folder for saved data (default: $XDG_DATA_HOME/" + game.name + ")");
    app.add_option("--assets", out.assetsDir,
                   "Folder of the game's authored data (default: the build's assets/)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--scene", out.scene, "Start in this scene (path under assets/, e.g. scenes/level_01)");
    bool dev = false, release = false;
    auto* devFlag =
        app.add_flag("--dev", dev, "Development build behaviour: developer overlays, no interstitials");
    app.add_flag("--release", release, "Release build behaviour")->excludes(devFlag);
    app.add_option("--script", out.script,
                   "Automation script: one JSON command a line (FILE, or - for stdin)");
    app.add_option("--screenshot", out.screenshot, "Write the last frame to this PNG file");
    app.add_flag("--report-startup", out.reportStartup,
                 "Windowed: log when the first frame was presented and the resident memory then and at "
                 "the end (for the start-up benchmark)");
    std::vector<std::string> remote;
    app.add_option("--remote", remote, "Override a remote configuration value: KEY=VALUE")->take_all();
    // CLI11 writes through these references during parse, so the containers get their full size
    // here and do not grow later. A std::vector<bool> packs its bits and has no bool to refer to.
    std::deque<bool> given(game.flags.size(), false);  // stable addresses for CLI11
    std::deque<std::string> values(game.flags.size());
    std::vector<CLI::Option*> valued(game.flags.size(), nullptr);
    for (std::size_t i = 0; i < game.flags.size(); ++i) {
        const GameCommandLine::Flag& flag = game.flags[i];
        // A flag without a value name is a plain switch; the others take text.
        if (flag.value.empty()) {
            app.add_flag(flag.name, given[i], flag.help);
            continue;
        }
        valued[i] = app.add_option(flag.name, values[i], flag.help)
                        ->type_name(flag.value)
                        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        // Lets the option stand alone, with no value after it.
        if (flag.optional) valued[i]->expected(0, 1);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests also arrive as exceptions; exit prints their text and gives
        // code 0 for them.
        return app.exit(e);
    }
    const auto refuse = [](const std::string& message) {
        std::cerr << message << "\n";
        return 2;
    };
    if (!frames.empty()) {
        long n = -1;
        const auto [end, ec] = std::from_chars(frames.data(), frames.data() + frames.size(), n);
        // from_chars stops at the first character it cannot use, so "12x" yields 12 with end at
        // the x. Comparing end with the end of the text refuses it, and ec reports overflow.
        if (ec != std::errc() || end != frames.data() + frames.size() || n < 0 || n > kMaxRunFrames)
            return refuse("--frames expects a whole number from 0 to " + std::to_string(kMaxRunFrames) +
                          ", got \"" + frames + "\"");
        out.frames = n;
    }
    if (!seconds.empty()) {
        double s = -1;
        const auto [end, ec] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), s);
        const double maxSeconds = static_cast<double>(kMaxRunFrames) * out.frameDelta;
        // from_chars accepts "inf" and "nan". NaN would slip through both range comparisons, as
        // each is false for it, so isfinite is needed.
        if (ec != std::errc() || end != seconds.data() + seconds.size() || !std::isfinite(s) || s < 0 ||
            s > maxSeconds)
            return refuse("--seconds expects a number of seconds from 0 to " +
                          std::to_string(static_cast<long>(maxSeconds)) + ", got \"" + seconds + "\"");
        out.seconds = s;
    }
    // The count tells an empty value that was typed from an option that was not given.
    if (app.count("--data-dir") > 0 && out.dataDir.empty())
        return refuse("--data-dir needs a folder; an empty one would mean the player's own saved data");
    if (!out.script.empty() && out.script != "-") {
        std::error_code ec;
        const auto status = std::filesystem::status(out.script, ec);
        // Only a missing path or a folder is refused, so a named pipe can serve as a script.
        if (status.type() == std::filesystem::file_type::not_found)
            return refuse("--script: no file \"" + out.script + "\"");
        if (status.type() == std::filesystem::file_type::directory)
            return refuse("--script: \"" + out.script + "\" is a folder, not a script file");
    }
    // A valued option that was given lands in both gameValues and gameFlags, a plain switch in
    // gameFlags alone.
    for (std::size_t i = 0; i < game.flags.size(); ++i) {
        if (valued[i] && valued[i]->count() > 0) {
            given[i] = true;
            out.gameValues[game.flags[i].name] = values[i];
        }
        if (given[i]) out.gameFlags.insert(game.flags[i].name);
    }
    // With neither flag, the caller's setting stands; both together were already refused by the
    // parser.
    if (dev) out.development = true;
    if (release) out.development = false;
    for (const std::string& kv : remote) {
        // Splits at the first '=', so "a=b=c" sets a to "b=c" and "a=" sets it to empty text. A
        // missing key is refused, and a repeated key keeps its last value.
        const auto eq = kv.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::cerr << "--remote expects KEY=VALUE, got \"" << kv << "\"\n";
            return 2;
        }
        out.remote[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    return std::nullopt;
}

}  // namespace mw
