/*
 * Saves and reads the services' small files, reporting failure through the log and a false or
 * empty result. Whole-file saves go through WriteFileDurably, and ServiceFileWriter adds a flag so
 * that a run of failures is logged once. JsonLinesFile keeps a queue instead: Append adds a line,
 * trims the queue to its limits and calls WritePending, which opens the file on demand and empties
 * the queue only after the whole batch is written.
 */
#include "platform/services/service_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Missing, unreadable and unparsable files all give nullopt, so a caller cannot tell them apart;
// only the log does.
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

bool ServiceFileWriter::Save(const std::filesystem::path& file, std::string_view contents,
                             bool keepPrevious) {
    std::string why;
    if (WriteFileDurably(RealFileOps(), file, contents, keepPrevious, why)) {
        if (_failing) Log::Info(Describe(_who, "saved", file, "again"));
        _failing = false;
        return true;
    }
    // The flag is set after this test, so the first failure is logged and repeats stay silent
    // until a save succeeds.
    if (!_failing)
        Log::Error(Describe(_who, "cannot save", file, why + "; will try again on the next change"));
    _failing = true;
    return false;
}

// A last try for lines kept after a failed write; if it fails too, they are lost with the object.
JsonLinesFile::~JsonLinesFile() {
    if (!_pending.empty()) WritePending();
    if (_fd >= 0) ::close(_fd);
}

void JsonLinesFile::Append(const nlohmann::json& entry) {
    if (_file.empty()) return;
    // Invalid UTF-8 from the game must not make the dump throw.
    std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    _pendingBytes += line.size();
    _pending.push_back(std::move(line));
    // Checked after the new line is queued: with 4096 lines waiting, the 4097th pushes out the
    // oldest.
    while (_pending.size() > kMaxPendingLines || _pendingBytes > kMaxPendingBytes) {
        _pendingBytes -= _pending.front().size();
        _pending.pop_front();
        ++_dropped;
    }
    WritePending();
}

bool JsonLinesFile::WritePending() {
    std::string why;
    if (_fd < 0) {
        std::error_code ec;
        // ec only keeps this from throwing on a file system error; if the folder is still missing,
        // the open below fails and supplies the reason.
        if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
        _fd = ::open(_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (_fd < 0) why = std::strerror(errno);
    }
    if (_fd >= 0) {
        std::string batch;
        batch.reserve(_pendingBytes);
        for (const std::string& l : _pending) batch += l;
        struct stat st {};
        // The size to cut back to if the batch fails part way; -1 when it cannot be read, and then
        // nothing is cut.
        const off_t before = ::fstat(_fd, &st) == 0 ? st.st_size : -1;
        std::string_view rest = batch;
        while (!rest.empty()) {
            // write may take only part of the batch: if it takes 6 of 10 bytes, the loop goes on
            // with the last 4.
            const ssize_t n = ::write(_fd, rest.data(), rest.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                why = n < 0 ? std::strerror(errno) : "nothing written";
                break;
            }
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        if (rest.empty()) {
            if (_failing) {
                std::string line =
                    "appending again, wrote " + std::to_string(_pending.size()) + " kept lines";
                if (_dropped > 0)
                    line += "; " + std::to_string(_dropped) + " older lines did not fit in memory";
                Log::Info(Describe("JsonLinesFile", line + " to", _file, ""));
            }
            // A failed batch stays queued in full, because the cut below takes its written part
            // back out of the file.
            _pending.clear();
            _pendingBytes = 0;
            _dropped = 0;
            _failing = false;
            return true;
        }
        // A torn last line would spoil the file for every reader: cut back to the last whole one. The
        // file is opened again on the next try, in case it was replaced meanwhile.
        if (before >= 0) (void)::ftruncate(_fd, before);
        ::close(_fd);
        _fd = -1;
    }
    if (!_failing)
        Log::Error(Describe(
            "JsonLinesFile", "cannot append to", _file,
            why + "; keeping up to " + std::to_string(kMaxPendingLines) + " lines in memory until it can"));
    _failing = true;
    return false;
}

}  // namespace mw
