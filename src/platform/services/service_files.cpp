#include "platform/services/service_files.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/durable_file.h"
#include "platform/core/json_reader.h"
#include "platform/core/log.h"

namespace mw {
namespace {

std::string Describe(std::string_view who, std::string_view what, const std::filesystem::path& file,
                     std::string_view why) {
    std::string s(who);
    s += " : ";
    s += what;
    s += " ";
    s += file.string();
    if (!why.empty()) {
        s += " (";
        s += why;
        s += ")";
    }
    return s;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents, std::string_view who) {
    std::string why;
    if (WriteFileDurably(RealFileOps(), file, contents, /*keepPrevious=*/false, why)) return true;
    Log::Error(Describe(who, "cannot save", file, why));
    return false;
}

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, std::string_view who) {
    std::string text, why;
    switch (RealFileOps().ReadAll(file, text, why)) {
        case FileOps::ReadStatus::Missing:
            return std::nullopt;
        case FileOps::ReadStatus::Failed:
            Log::Error(Describe(who, "cannot read", file, why));
            return std::nullopt;
        case FileOps::ReadStatus::Ok:
            break;
    }
    auto parsed = ParseJson(text, &why);
    if (!parsed) Log::Error(Describe(who, "ignoring a file that does not parse:", file, why));
    return parsed;
}

JsonLinesFile::~JsonLinesFile() {
    if (_out) std::fclose(_out);
}

void JsonLinesFile::Append(const nlohmann::json& entry) {
    if (_file.empty() || _failed) return;
    if (!_out) {
        std::error_code ec;
        if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
        _out = std::fopen(_file.c_str(), "ae");
        if (!_out) {
            _failed = true;
            Log::Error(Describe("JsonLinesFile", "cannot append to", _file, std::strerror(errno)));
            return;
        }
    }
    // Invalid UTF-8 from the game must not make the dump throw.
    std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), _out) != line.size() || std::fflush(_out) != 0) {
        _failed = true;
        Log::Error(Describe("JsonLinesFile", "cannot append to", _file, std::strerror(errno)));
    }
}

}  // namespace mw
