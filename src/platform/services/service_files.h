#pragma once
// File helpers of the simulated services: the data folder is theirs to write, one small file each.
// Nothing here throws; failures are logged with `who` (the class name) and reported as false/nullopt.
#include <cstdio>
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

// Appends one line per call to a file, flushed at once so a crash loses at most the line being
// written. An empty path writes nothing. Opening fails once with one error line; later appends are
// then dropped silently.
class JsonLinesFile {
  public:
    explicit JsonLinesFile(std::filesystem::path file) : _file(std::move(file)) {}
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    void Append(const nlohmann::json& entry);
    const std::filesystem::path& Path() const { return _file; }

  private:
    std::filesystem::path _file;
    std::FILE* _out = nullptr;
    bool _failed = false;
};

}  // namespace mw
