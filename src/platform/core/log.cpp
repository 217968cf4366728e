/*
 * Sends each log line to up to three places that share one process-wide LogState: the console
 * through spdlog, a bounded history of recent lines, and the LogCapture objects alive at that
 * moment. The level helpers all end in Write; the development and editor ones first test the build
 * flavour and drop the line entirely when it is off. A capture registers its own address in its
 * constructor and removes it in its destructor, so Write can follow the stored pointers.
 */
#include "platform/core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <deque>

namespace mw {
namespace {

constexpr std::size_t kRecentCapacity = 4096;

struct LogState {
    bool development = MW_DEVELOPMENT_DEFAULT;
    bool console = true;
    std::deque<LogLine> recent;
    std::vector<LogCapture*> captures;
    std::shared_ptr<spdlog::logger> logger;

    LogState() {
        logger = spdlog::stderr_color_mt("marbleway");
        logger->set_pattern("[%l] %v");
        logger->set_level(spdlog::level::info);
    }
};

// Built on first use, so a line written from another file's static initialiser still finds a ready
// logger.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

bool BuildFlavour::IsDevelopment() { return State().development; }
bool BuildFlavour::IsEditor() { return State().development; }
void BuildFlavour::SetDevelopment(bool development) { State().development = development; }

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    if (s.console) {
        switch (level) {
            // The text goes in as an argument, not as the format string, so braces in it print as
            // they are.
            case LogLevel::Info: s.logger->info("{}", text); break;
            case LogLevel::Warning: s.logger->warn("{}", text); break;
            case LogLevel::Error: s.logger->error("{}", text); break;
        }
    }
    LogLine line{level, std::string(text)};
    // One line goes in per call, so the size can't pass the capacity: at 4096 the oldest leaves
    // and the count returns to 4096.
    if (s.recent.size() == kRecentCapacity) s.recent.pop_front();
    s.recent.push_back(line);
    for (LogCapture* c : s.captures) c->_lines.push_back(line);
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::DevInfo(std::string_view text) {
    if (BuildFlavour::IsDevelopment()) Write(LogLevel::Info, text);
}
void Log::DevWarning(std::string_view text) {
    if (BuildFlavour::IsDevelopment()) Write(LogLevel::Warning, text);
}
void Log::EditorWarning(std::string_view text) {
    if (BuildFlavour::IsEditor()) Write(LogLevel::Warning, text);
}

std::vector<LogLine> Log::TakeRecent() {
    LogState& s = State();
    std::vector<LogLine> out(s.recent.begin(), s.recent.end());
    s.recent.clear();
    return out;
}

void Log::SetConsoleEnabled(bool enabled) { State().console = enabled; }

LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() {
    auto& v = State().captures;
    // Removes by address, so captures may end in any order.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::size_t LogCapture::Count(LogLevel level, std::string_view needle) const {
    return std::count_if(_lines.begin(), _lines.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(needle) != std::string::npos;
    });
}
std::size_t LogCapture::Count(std::string_view needle) const {
    return std::count_if(_lines.begin(), _lines.end(),
                         [&](const LogLine& l) { return l.text.find(needle) != std::string::npos; });
}

}  // namespace mw
