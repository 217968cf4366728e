// Start-up time and resident memory of the windowed game against a trivial SDL2 + GL program, in one
// run under the same video driver (SDL_VIDEODRIVER as given, else "offscreen" when there is no
// display). Each program is started from here and timed from just before exec to its first frame
// presented (and finished by the GPU); each reports its resident memory (VmHWM, VmRSS) then and at
// the end of a run of --seconds S (default 10), in which the game plays its first level with the
// demo player from a fresh data folder. One `name=value` line a figure; tools/bench/startup.sh runs
// it several times and prints the medians.
//
// Both programs get the same environment, built here, with a cache folder of their own
// (XDG_CACHE_HOME: mesa's on-disk shader cache and the game's kept program binaries live there), so
// neither finds what another program (or an earlier run) compiled: each is started cold (the folder
// empty: every shader is compiled, as on a first start after an install or a driver update), then
// warm (the same folder again: what every later start finds). The warm figures carry the plain
// names, the cold ones a `cold_` prefix.
//
// A second yardstick, the trivial program with --draw (one shaded triangle a frame), gives the
// `drawing_` figures: what a first frame that shows anything but a clear costs under this driver.
//
//   startup_bench [--seconds S] [--game PATH] [--trivial PATH] [--cache both|cold|warm]
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/process_figures.h"

namespace {

struct Report {
    long long firstFrameNs = -1;  // from before exec
    std::map<std::string, long long> firstFrame;
    std::map<std::string, long long> runEnd;
};

std::map<std::string, long long> FiguresOf(const std::string& line, std::size_t from) {
    std::map<std::string, long long> figures;
    std::istringstream words(line.substr(from));
    std::string word;
    while (words >> word)
        if (const auto eq = word.find('='); eq != std::string::npos)
            figures[word.substr(0, eq)] = std::atoll(word.c_str() + eq + 1);
    return figures;
}

// Runs `argv` under `env` with its output (both streams) read here; nullopt when it fails or never
// reports.
std::optional<Report> Run(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const long long started = mw::SteadyClockNs();
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        execve(args[0], args.data(), envp.data());
        std::perror("startup_bench: exec");
        _exit(127);
    }
    close(out[1]);
    Report report;
    std::FILE* in = fdopen(out[0], "r");
    std::string text;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, in)) {
        text = buf;
        constexpr const char* kFirst = "Startup : first frame presented:";
        constexpr const char* kEnd = "Startup : run ends:";
        if (const auto at = text.find(kFirst); at != std::string::npos) {
            report.firstFrame = FiguresOf(text, at + std::strlen(kFirst));
            report.firstFrameNs = report.firstFrame["clock_ns"] - started;
        } else if (const auto end = text.find(kEnd); end != std::string::npos) {
            report.runEnd = FiguresOf(text, end + std::strlen(kEnd));
        }
    }
    std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.firstFrameNs < 0 || report.runEnd.empty()) {
        std::fprintf(stderr, "startup_bench: %s did not report (status %d)\n", argv[0].c_str(), status);
        return std::nullopt;
    }
    return report;
}

double Mb(long long kb) {
    return static_cast<double>(kb) / 1024.0;
}

// The bench's own environment with `overrides` (NAME=VALUE) in place of what it had, and without the
// variables that would switch the shader cache off or move it out of the cache folder.
std::vector<std::string> Environment(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "MESA_SHADER_CACHE_DISABLE" || name == "MESA_GLSL_CACHE_DISABLE" ||
            name == "MESA_DISK_CACHE_SINGLE_FILE" || name == "MESA_SHADER_CACHE_DIR")
            continue;
        bool replaced = false;
        for (const std::string& o : overrides)
            replaced = replaced || o.substr(0, o.find('=') + 1) == name + "=";
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

std::optional<std::filesystem::path> FreshFolder(const char* what) {
    std::string name = std::string("/tmp/startup_bench_") + what + ".XXXXXX";
    if (!mkdtemp(name.data())) {
        std::perror("startup_bench: mkdtemp");
        return std::nullopt;
    }
    return std::filesystem::path(name);
}

struct Pair {
    std::optional<Report> trivial, drawing, game;
};

void PrintPair(const std::string& prefix, const Pair& pair) {
    const Report& base = *pair.trivial;
    const Report& drawing = *pair.drawing;
    const Report& mine = *pair.game;
    const auto name = [&](const char* n) { return prefix + n; };
    const double baseMs = static_cast<double>(base.firstFrameNs) / 1e6;
    const double gameMs = static_cast<double>(mine.firstFrameNs) / 1e6;
    std::printf("%s=%.1f\n", name("trivial_first_frame_ms").c_str(), baseMs);
    std::printf("%s=%.1f\n", name("game_first_frame_ms").c_str(), gameMs);
    std::printf("%s=%.3f\n", name("first_frame_ratio").c_str(), gameMs / baseMs);
    const auto print = [&](const char* n, long long kb) {
        std::printf("%s=%.1f\n", name(n).c_str(), Mb(kb));
    };
    print("trivial_first_frame_hwm_mb", base.firstFrame.at("vmhwm_kb"));
    print("trivial_first_frame_rss_mb", base.firstFrame.at("vmrss_kb"));
    print("game_first_frame_hwm_mb", mine.firstFrame.at("vmhwm_kb"));
    print("game_first_frame_rss_mb", mine.firstFrame.at("vmrss_kb"));
    print("trivial_end_hwm_mb", base.runEnd.at("vmhwm_kb"));
    print("trivial_end_rss_mb", base.runEnd.at("vmrss_kb"));
    print("game_played_hwm_mb", mine.runEnd.at("vmhwm_kb"));
    print("game_played_rss_mb", mine.runEnd.at("vmrss_kb"));
    print("game_over_trivial_hwm_mb", mine.runEnd.at("vmhwm_kb") - base.runEnd.at("vmhwm_kb"));
    print("game_over_trivial_rss_mb", mine.runEnd.at("vmrss_kb") - base.runEnd.at("vmrss_kb"));
    const double drawingMs = static_cast<double>(drawing.firstFrameNs) / 1e6;
    std::printf("%s=%.1f\n", name("drawing_first_frame_ms").c_str(), drawingMs);
    std::printf("%s=%.3f\n", name("first_frame_ratio_to_drawing").c_str(), gameMs / drawingMs);
    print("drawing_first_frame_hwm_mb", drawing.firstFrame.at("vmhwm_kb"));
    print("drawing_end_hwm_mb", drawing.runEnd.at("vmhwm_kb"));
    print("game_over_drawing_hwm_mb", mine.runEnd.at("vmhwm_kb") - drawing.runEnd.at("vmhwm_kb"));
}

}  // namespace

int main(int argc, char** argv) {
    std::string seconds = "10";
    std::string game = MW_STARTUP_GAME;
    std::string trivial = MW_STARTUP_TRIVIAL;
    std::string cache = "both";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--seconds")
            seconds = argv[i + 1];
        else if (key == "--game")
            game = argv[i + 1];
        else if (key == "--trivial")
            trivial = argv[i + 1];
        else if (key == "--cache")
            cache = argv[i + 1];
    }
    if (cache != "both" && cache != "cold" && cache != "warm") {
        std::fprintf(stderr, "startup_bench: --cache takes both, cold or warm\n");
        return 2;
    }
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    std::vector<std::string> common;
    if (!(driver && *driver) && !(x && *x) && !(w && *w))
        common.emplace_back("SDL_VIDEODRIVER=offscreen");
    else if (driver && *driver)
        common.push_back(std::string("SDL_VIDEODRIVER=") + driver);

    const auto trivialCache = FreshFolder("trivial_cache");
    const auto drawingCache = FreshFolder("drawing_cache");
    const auto gameCache = FreshFolder("game_cache");
    if (!trivialCache || !drawingCache || !gameCache) return 1;
    const auto envFor = [&](const std::filesystem::path& shaderCache) {
        std::vector<std::string> overrides = common;
        overrides.push_back("XDG_CACHE_HOME=" + shaderCache.string());
        return Environment(overrides);
    };
    // Each game run is a first start: a data folder of its own.
    const auto runGame = [&]() -> std::optional<Report> {
        const auto data = FreshFolder("data");
        if (!data) return std::nullopt;
        auto report =
            Run({game, "--autoplay", "--seconds", seconds, "--data-dir", data->string(), "--report-startup"},
                envFor(*gameCache));
        std::error_code ec;
        std::filesystem::remove_all(*data, ec);
        return report;
    };
    const auto runTrivial = [&] { return Run({trivial, "--seconds", seconds}, envFor(*trivialCache)); };
    const auto runDrawing = [&] {
        return Run({trivial, "--seconds", seconds, "--draw"}, envFor(*drawingCache));
    };

    // The cold pair fills each program's cache for the warm pair; a warm-only run fills it first,
    // untimed.
    Pair cold, warm;
    cold.trivial = runTrivial();
    cold.drawing = runDrawing();
    cold.game = runGame();
    bool ok = cold.trivial && cold.drawing && cold.game;
    if (ok && cache != "cold") {
        warm.trivial = runTrivial();
        warm.drawing = runDrawing();
        warm.game = runGame();
        ok = warm.trivial && warm.drawing && warm.game;
    }
    std::error_code ec;
    std::filesystem::remove_all(*trivialCache, ec);
    std::filesystem::remove_all(*drawingCache, ec);
    std::filesystem::remove_all(*gameCache, ec);
    if (!ok) return 1;

    driver = nullptr;
    for (const std::string& e : common)
        if (e.rfind("SDL_VIDEODRIVER=", 0) == 0) driver = e.c_str() + std::strlen("SDL_VIDEODRIVER=");
    std::printf("driver=%s\n", driver ? driver : "x11/wayland");
    std::printf("seconds=%s\n", seconds.c_str());
    if (cache != "cold") PrintPair("", warm);
    if (cache != "warm") PrintPair("cold_", cold);
    return 0;
}
