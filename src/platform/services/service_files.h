#pragma once
// File helpers of the simulated services: the data folder is theirs to write, one small file each.
// Nothing here throws; failures are logged with `who` (the class name) and reported as false/nullopt.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace mw {

// Writes `contents` to `file` so that a crash leaves either the old or the new file, never a torn one:
// temporary file in the same folder, flush to disk, rename over, flush the folder. Creates the folder.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents, std::string_view who);

// The parsed file; nullopt when it does not exist (silently) or does not parse (one error line).
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, std::string_view who);

// Saves one file of a service again and again (WriteFileDurably), logging a run of failures once and
// the recovery once, rather than a line on every attempt.
class ServiceFileWriter {
  public:
    explicit ServiceFileWriter(std::string who) : _who(std::move(who)) {}
    bool Save(const std::filesystem::path& file, std::string_view contents, bool keepPrevious = false);

  private:
    std::string _who;
    bool _failing = false;
};

// Appends one JSON line per entry to a file, each written whole and at once so a crash loses at most
// the line being written. An empty path writes nothing. When a write fails (a full disk) the lines are
// kept in memory, up to kMaxPendingLines and kMaxPendingBytes (the oldest are dropped beyond), and
// written in order by the next Append that succeeds; the failure and the recovery are logged once each.
class JsonLinesFile {
  public:
    static constexpr std::size_t kMaxPendingLines = 4096;
    static constexpr std::size_t kMaxPendingBytes = 1 << 20;

    explicit JsonLinesFile(std::filesystem::path file) : _file(std::move(file)) {}
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    void Append(const nlohmann::json& entry);
    const std::filesystem::path& Path() const { return _file; }
    // Lines waiting for the file to take them.
    std::size_t PendingLines() const { return _pending.size(); }

  private:
    bool WritePending();

    std::filesystem::path _file;
    int _fd = -1;
    std::deque<std::string> _pending;
    std::size_t _pendingBytes = 0;
    std::size_t _dropped = 0;
    bool _failing = false;
};

}  // namespace mw
