#pragma once
// What the command line asks of a run.
#include <map>
#include <optional>
#include <string>

namespace mw {

struct AppOptions {
    bool headless = false;
    std::optional<long> frames;     // stop after this many frames
    std::optional<double> seconds;  // stop after this much unscaled time
    std::string dataDir;            // empty: the desktop default
    std::string assetsDir;          // empty: the assets/ folder the build was made from
    std::string scene;              // start here instead of the build's entry scene
    std::optional<bool> development;
    std::string script;             // automation script file, "-" for standard input
    std::string screenshot;         // PNG written when the run ends
    std::map<std::string, std::string> remote;  // remote configuration overrides
    bool autoplay = false;
    bool checkLevels = false;
    bool searchCheaperWins = false;  // with checkLevels
    double frameDelta = 1.0 / 60.0;  // virtual frame time of headless runs
};

// Parses argv. Returns the exit code to stop with (0 for --help/--version, 2 for bad arguments), or
// nullopt to run.
std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& out);

}  // namespace mw
