#pragma once
// The engine's log facade. Every line goes to spdlog and to the capture buffer that tests and the
// automation driver read. Call from the main thread.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mw {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

// Build flavour as far as logging cares: development builds show development-only lines; the
// desktop development build also stands in for the engine's editor (editor-only lines).
struct BuildFlavour {
    static bool IsDevelopment();
    static bool IsEditor();
    static void SetDevelopment(bool development);
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    // Lines only a development build writes.
    static void DevInfo(std::string_view text);
    static void DevWarning(std::string_view text);
    // Lines only the editor writes.
    static void EditorWarning(std::string_view text);

    static void Write(LogLevel level, std::string_view text);

    // Every line since the last call (oldest first); the buffer keeps the most recent 4096 lines.
    static std::vector<LogLine> TakeRecent();
    // Silences the console sink (tests, headless benchmarks); lines are still captured.
    static void SetConsoleEnabled(bool enabled);
};

// Collects every line written while it lives. Nested captures each see all lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return _lines; }
    // Lines at `level` containing `needle`.
    std::size_t Count(LogLevel level, std::string_view needle) const;
    std::size_t Count(std::string_view needle) const;
    bool Contains(std::string_view needle) const { return Count(needle) > 0; }
    void Clear() { _lines.clear(); }

private:
    friend class Log;
    std::vector<LogLine> _lines;
};

const char* ToString(LogLevel level);

}  // namespace mw
