/*
 * Saves a file so that its real name leads to either the old contents or the new ones.
 * WriteFileDurably writes and syncs a temporary file beside the target, on request puts a link or
 * copy of the old file at .bak, then renames the temporary over the target and syncs the folder.
 * The steps that change the disk go through the FileOps passed in, whose base methods make the
 * system calls and report failures as text in why.
 */
#include "platform/core/durable_file.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace mw {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// Appends to the last part of the path, so save/prefs.json gives save/prefs.json.tmp: the same
// folder, where a rename can replace the file in one step.
fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path p = file;
    p += std::string(suffix);
    return p;
}

class PosixFileOps final : public FileOps {};

}  // namespace

// ENOTDIR also means missing: a parent in the path is not a folder, so nothing can exist there. On
// Failed, text may hold the part read before the error, so use it only on Ok.
FileOps::ReadStatus FileOps::ReadAll(const fs::path& file, std::string& text, std::string& why) {
    text.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::Missing;
        why = "cannot open " + file.string() + ": " + ErrnoText(errno);
        return ReadStatus::Failed;
    }
    // Opening a folder for reading succeeds on POSIX, so the type is checked here on the open
    // descriptor.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = file.string() + " is not a file";
        return ReadStatus::Failed;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            why = "cannot read " + file.string() + ": " + ErrnoText(errno);
            ::close(fd);
            return ReadStatus::Failed;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadStatus::Ok;
}

int FileOps::Create(const fs::path& file, std::string& why) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) why = "cannot write " + file.string() + ": " + ErrnoText(errno);
    return fd;
}

// write may take fewer bytes than asked: of 10000 bytes it may accept 4096, and the loop then
// sends the remaining 5904. Empty data succeeds without a call.
bool FileOps::Write(int fd, std::string_view data, std::string& why) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            why = "cannot write: " + ErrnoText(errno);
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool FileOps::Sync(int fd, std::string& why) {
    if (::fsync(fd) == 0) return true;
    why = "cannot sync: " + ErrnoText(errno);
    return false;
}

bool FileOps::Close(int fd, std::string& why) {
    if (::close(fd) == 0) return true;
    why = "cannot close: " + ErrnoText(errno);
    return false;
}

bool FileOps::Rename(const fs::path& from, const fs::path& to, std::string& why) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    why = "cannot replace " + to.string() + ": " + ErrnoText(errno);
    return false;
}

bool FileOps::Link(const fs::path& from, const fs::path& to, std::string& why) {
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    why = "cannot link " + to.string() + ": " + ErrnoText(errno);
    return false;
}

bool FileOps::Copy(const fs::path& from, const fs::path& to, std::string& why) {
    std::string text;
    if (ReadAll(from, text, why) != ReadStatus::Ok) return false;
    const int fd = Create(to, why);
    if (fd < 0) return false;
    const bool ok = Write(fd, text, why) && Sync(fd, why);
    // Close comes first in the condition so that the descriptor is closed even when writing or
    // syncing failed.
    return Close(fd, why) && ok;
}

void FileOps::Remove(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
}

bool FileOps::SyncFolder(const fs::path& folder, std::string& why) {
#ifdef __EMSCRIPTEN__
    // In a browser the folder is memory until the page copies it into its IndexedDB store: that copy
    // is what outlives a reload.
    EM_ASM({
        if (Module.mwPersist) Module.mwPersist();
    });
    return true;
#endif
    // A bare file name has an empty parent path, which stands for the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot open " + folder.string() + ": " + ErrnoText(errno);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) why = "cannot sync " + folder.string() + ": " + ErrnoText(errno);
    ::close(fd);
    return ok;
}

bool FileOps::CreateFolders(const fs::path& folder, std::string& why) {
    if (folder.empty()) return true;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!ec) return true;
    why = "cannot create " + folder.string() + ": " + ec.message();
    return false;
}

FileOps& RealFileOps() {
    static PosixFileOps ops;
    return ops;
}

fs::path BackupPathOf(const fs::path& file) {
    return WithSuffix(file, ".bak");
}

bool WriteFileDurably(FileOps& ops, const fs::path& file, std::string_view contents, bool keepPrevious,
                      std::string& why) {
    const fs::path folder = file.parent_path();
    if (!ops.CreateFolders(folder, why)) return false;

    // The temporary name is fixed, so two saves of one file must not run at the same time.
    const fs::path temp = WithSuffix(file, ".tmp");
    const int fd = ops.Create(temp, why);
    if (fd < 0) return false;
    // The data must be on the disk before the rename can reach it: a rename that lands first would
    // leave an empty file under the real name after a power cut.
    bool ok = ops.Write(fd, contents, why) && ops.Sync(fd, why);
    // Kept apart so that a failing close does not replace the message of an earlier write or sync
    // error.
    std::string closeWhy;
    if (!ops.Close(fd, closeWhy) && ok) {
        ok = false;
        why = closeWhy;
    }
    if (!ok) {
        ops.Remove(temp);
        return false;
    }

    if (keepPrevious) {
        std::error_code ec;
        if (fs::is_regular_file(file, ec)) {
            // Staged under a temporary name so the old backup is replaced in one rename. If this fails
            // the older backup stays, which is still a good copy.
            const fs::path backup = BackupPathOf(file);
            const fs::path backupTemp = WithSuffix(backup, ".tmp");
            // A failed backup does not fail the save, so its messages are dropped.
            std::string ignored;
            // link refuses a name that exists, so a leftover from an interrupted save has to go
            // first.
            ops.Remove(backupTemp);
            // The link shares the old file's data, which stays intact because the new contents
            // arrive by rename and are not written into the old file. Copy serves where a hard
            // link cannot be made.
            bool staged = ops.Link(file, backupTemp, ignored) || ops.Copy(file, backupTemp, ignored);
            if (staged) staged = ops.Rename(backupTemp, backup, ignored);
            if (!staged) ops.Remove(backupTemp);
        }
    }

    if (!ops.Rename(temp, file, why)) {
        ops.Remove(temp);
        return false;
    }
    // Without it the rename itself may be lost on a power cut; the files are whole either way.
    std::string ignored;
    ops.SyncFolder(folder, ignored);
    return true;
}

std::optional<fs::path> SetAsideDamaged(FileOps& ops, const fs::path& file, std::string& why) {
    // The wall clock only names the file; nothing in play depends on it.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    fs::path aside = WithSuffix(file, std::string(".corrupt-") + stamp);
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as a taken name. A
    // second file set aside within the same second ends in -2.
    for (int n = 2; fs::symlink_status(aside, ec).type() != fs::file_type::not_found && n < 100; ++n)
        aside = WithSuffix(file, std::string(".corrupt-") + stamp + "-" + std::to_string(n));
    if (!ops.Rename(file, aside, why)) return std::nullopt;
    return aside;
}

}  // namespace mw
