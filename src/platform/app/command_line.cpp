#include <CLI/CLI.hpp>

#include <deque>
#include <iostream>

#include "platform/app/app_options.h"

namespace mw {

std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& out, const GameCommandLine& game) {
    CLI::App app{game.description, game.name};
    app.set_version_flag("--version", game.name + " " + MW_VERSION);
    app.add_flag("--headless", out.headless, "Run without a window, on a virtual clock");
    // The last of repeated options wins, so wrapper scripts can give defaults that callers override.
    app.add_option("--frames", out.frames, "Stop after N frames")
        ->check(CLI::NonNegativeNumber)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--seconds", out.seconds, "Stop after S seconds")
        ->check(CLI::NonNegativeNumber)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--data-dir", out.dataDir, "Folder for saved data (default: $XDG_DATA_HOME/" + game.name + ")");
    app.add_option("--assets", out.assetsDir, "Folder of the game's authored data (default: the build's assets/)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--scene", out.scene, "Start in this scene (path under assets/, e.g. scenes/level_01)");
    bool dev = false, release = false;
    auto* devFlag = app.add_flag("--dev", dev, "Development build behaviour: developer overlays, no interstitials");
    app.add_flag("--release", release, "Release build behaviour")->excludes(devFlag);
    app.add_option("--script", out.script, "Automation script: one JSON command a line (FILE, or - for stdin)");
    app.add_option("--screenshot", out.screenshot, "Write the last frame to this PNG file");
    std::vector<std::string> remote;
    app.add_option("--remote", remote, "Override a remote configuration value: KEY=VALUE")->take_all();
    std::deque<bool> given(game.flags.size(), false);  // stable addresses for CLI11
    std::deque<std::string> values(game.flags.size());
    std::vector<CLI::Option*> valued(game.flags.size(), nullptr);
    for (std::size_t i = 0; i < game.flags.size(); ++i) {
        const GameCommandLine::Flag& flag = game.flags[i];
        if (flag.value.empty()) {
            app.add_flag(flag.name, given[i], flag.help);
            continue;
        }
        valued[i] = app.add_option(flag.name, values[i], flag.help)
                        ->type_name(flag.value)
                        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        if (flag.optional) valued[i]->expected(0, 1);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    for (std::size_t i = 0; i < game.flags.size(); ++i) {
        if (valued[i] && valued[i]->count() > 0) {
            given[i] = true;
            out.gameValues[game.flags[i].name] = values[i];
        }
        if (given[i]) out.gameFlags.insert(game.flags[i].name);
    }
    if (dev) out.development = true;
    if (release) out.development = false;
    for (const std::string& kv : remote) {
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
