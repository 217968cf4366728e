#include "platform/services/service_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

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

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents, std::string_view who) {
    std::error_code ec;
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            Log::Error(Describe(who, "cannot create the folder of", file, ec.message()));
            return false;
        }
    }
    std::filesystem::path temp = file;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error(Describe(who, "cannot write", temp, std::strerror(errno)));
        return false;
    }
    bool ok = WriteAll(fd, contents) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        Log::Error(Describe(who, "cannot write", temp, std::strerror(writeErrno)));
        std::filesystem::remove(temp, ec);
        return false;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        Log::Error(Describe(who, "cannot replace", file, std::strerror(errno)));
        std::filesystem::remove(temp, ec);
        return false;
    }
    // Without this the rename itself may be lost on power failure.
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, std::string_view who) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error(Describe(who, "cannot read", file, ""));
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        Log::Error(Describe(who, "ignoring a file that does not parse:", file, ""));
        return std::nullopt;
    }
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
