// Start-up time and resident memory of the windowed game against a trivial SDL2 + GL program, in one
// run under the same video driver (SDL_VIDEODRIVER as given, else "offscreen" when there is no
// display). Each program is started from here and timed from just before exec to its first frame
// presented (and finished by the GPU); each reports its resident memory (VmHWM, VmRSS) then and at
// the end of a run of --seconds S (default 10), in which the game plays its first level with the
// demo player from a fresh data folder. One `name=value` line a figure; tools/bench/startup.sh runs
// it several times and prints the medians.
//
//   startup_bench [--seconds S] [--game PATH] [--trivial PATH]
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

// Runs `argv` with its output (both streams) read here; nullopt when it fails or never reports.
std::optional<Report> Run(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const long long started = mw::SteadyClockNs();
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        execv(args[0], args.data());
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

}  // namespace

int main(int argc, char** argv) {
    std::string seconds = "10";
    std::string game = MW_STARTUP_GAME;
    std::string trivial = MW_STARTUP_TRIVIAL;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--seconds")
            seconds = argv[i + 1];
        else if (key == "--game")
            game = argv[i + 1];
        else if (key == "--trivial")
            trivial = argv[i + 1];
    }
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!(driver && *driver) && !(x && *x) && !(w && *w)) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    driver = std::getenv("SDL_VIDEODRIVER");

    char dataTemplate[] = "/tmp/startup_bench.XXXXXX";
    if (!mkdtemp(dataTemplate)) {
        std::perror("startup_bench: mkdtemp");
        return 1;
    }
    const std::filesystem::path data = dataTemplate;
    const auto base = Run({trivial, "--seconds", seconds});
    const auto mine =
        Run({game, "--autoplay", "--seconds", seconds, "--data-dir", data.string(), "--report-startup"});
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    if (!base || !mine) return 1;

    std::printf("driver=%s\n", driver ? driver : "x11/wayland");
    std::printf("seconds=%s\n", seconds.c_str());
    const double baseMs = static_cast<double>(base->firstFrameNs) / 1e6;
    const double gameMs = static_cast<double>(mine->firstFrameNs) / 1e6;
    std::printf("trivial_first_frame_ms=%.1f\n", baseMs);
    std::printf("game_first_frame_ms=%.1f\n", gameMs);
    std::printf("first_frame_ratio=%.3f\n", gameMs / baseMs);
    const auto print = [](const char* name, long long kb) { std::printf("%s=%.1f\n", name, Mb(kb)); };
    print("trivial_first_frame_hwm_mb", base->firstFrame.at("vmhwm_kb"));
    print("trivial_first_frame_rss_mb", base->firstFrame.at("vmrss_kb"));
    print("game_first_frame_hwm_mb", mine->firstFrame.at("vmhwm_kb"));
    print("game_first_frame_rss_mb", mine->firstFrame.at("vmrss_kb"));
    print("trivial_end_hwm_mb", base->runEnd.at("vmhwm_kb"));
    print("trivial_end_rss_mb", base->runEnd.at("vmrss_kb"));
    print("game_played_hwm_mb", mine->runEnd.at("vmhwm_kb"));
    print("game_played_rss_mb", mine->runEnd.at("vmrss_kb"));
    print("game_over_trivial_hwm_mb", mine->runEnd.at("vmhwm_kb") - base->runEnd.at("vmhwm_kb"));
    print("game_over_trivial_rss_mb", mine->runEnd.at("vmrss_kb") - base->runEnd.at("vmrss_kb"));
    return 0;
}
