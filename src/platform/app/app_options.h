#pragma once
// What the command line asks of a run.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace mw {

struct AppOptions {
    bool headless = false;
    std::optional<long> frames;     // stop after this many frames
    std::optional<double> seconds;  // stop after this much unscaled time
    std::string dataDir;            // empty: the desktop default
    std::string assetsDir;          // empty: the assets/ folder the build was made from
    std::string scene;              // start here instead of the build's entry scene
    std::optional<bool> development;
    std::string script;                            // automation script file, "-" for standard input
    std::string screenshot;                        // PNG written when the run ends
    std::map<std::string, std::string> remote;     // remote configuration overrides
    std::set<std::string, std::less<>> gameFlags;  // the game's own options that were given
    // The values given to the game's options that take one (absent, or empty when its value is optional
    // and none was given).
    std::map<std::string, std::string, std::less<>> gameValues;
    double frameDelta = 1.0 / 60.0;  // virtual frame time of headless runs
    // Windowed: log the clock and resident memory at the first frame presented and at the run's end
    // (tools/bench/startup_bench reads them).
    bool reportStartup = false;
};

// The longest run the command line may ask for: the int range of frames (over a year at 60 a second).
inline constexpr long kMaxRunFrames = 2147483647;

// What the game adds to the command line: its name (the program name, the version line and the data
// folder's name), the first line of --help, and options of its own ("--name" and help text): on/off
// flags, or options with a value when `value` names it (the value may be left out when `optional`).
struct GameCommandLine {
    std::string name = "game";
    std::string description;
    struct Flag {
        std::string name;
        std::string help;
        std::string value;  // empty: an on/off flag
        bool optional = false;
    };
    std::vector<Flag> flags;
};

inline bool HasGameFlag(const AppOptions& options, std::string_view flag) {
    return options.gameFlags.find(flag) != options.gameFlags.end();
}

// The value given to one of the game's options with a value ("" when it was given without one).
inline std::optional<std::string> GameValue(const AppOptions& options, std::string_view flag) {
    const auto it = options.gameValues.find(flag);
    if (it == options.gameValues.end()) return std::nullopt;
    return it->second;
}

// Parses argv. Returns the exit code to stop with (0 for --help/--version, 2 for bad arguments), or
// nullopt to run.
std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& out, const GameCommandLine& game);

}  // namespace mw
