#pragma once
// Saving small files that the player cannot afford to lose (preferences, purchase receipts, service
// files) so that a crash or a power cut at any instant leaves a whole file behind. Every file call goes
// through FileOps, so tests can record the order of the calls or make any one of them fail.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mw {

// The file system calls a save makes. The real one is POSIX; none of them throws.
class FileOps {
  public:
    virtual ~FileOps() = default;
    enum class ReadStatus { Ok, Missing, Failed };
    // The whole file. Missing only when nothing exists at `file`; a folder or an I/O error is Failed.
    virtual ReadStatus ReadAll(const std::filesystem::path& file, std::string& text, std::string& why);
    // Creates or truncates `file` for writing: a descriptor, or -1 with `why`.
    virtual int Create(const std::filesystem::path& file, std::string& why);
    virtual bool Write(int fd, std::string_view data, std::string& why);
    // Forces what was written to the disk.
    virtual bool Sync(int fd, std::string& why);
    virtual bool Close(int fd, std::string& why);
    virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to, std::string& why);
    // A second name for `from`'s data (a hard link).
    virtual bool Link(const std::filesystem::path& from, const std::filesystem::path& to, std::string& why);
    virtual bool Copy(const std::filesystem::path& from, const std::filesystem::path& to, std::string& why);
    virtual void Remove(const std::filesystem::path& file);
    // Makes the renames inside `folder` durable; some file systems cannot, and say so.
    virtual bool SyncFolder(const std::filesystem::path& folder, std::string& why);
    virtual bool CreateFolders(const std::filesystem::path& folder, std::string& why);
};

// The process's real file system.
FileOps& RealFileOps();

// Writes `contents` to `file`: a temporary file beside it, written and synced, renamed over `file`, then
// the folder synced. With `keepPrevious`, the file that was there first becomes `file`.bak (a hard link,
// or a synced copy), so the previous good copy survives a new file that later turns out damaged; only
// pass it when that file is known to be good. False with `why` on failure: `file` is then untouched.
bool WriteFileDurably(FileOps& ops, const std::filesystem::path& file, std::string_view contents,
                      bool keepPrevious, std::string& why);

// The name of the previous good copy: "prefs.json" -> "prefs.json.bak".
std::filesystem::path BackupPathOf(const std::filesystem::path& file);

// Moves an unreadable `file` aside as `file`.corrupt-<UTC time> so that the next save cannot overwrite
// what may still be most of the player's progress. The new name, or nullopt with `why`.
std::optional<std::filesystem::path> SetAsideDamaged(FileOps& ops, const std::filesystem::path& file,
                                                     std::string& why);

}  // namespace mw
