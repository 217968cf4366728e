#pragma once
// The player's saved preferences: a small typed key-value store kept in one JSON file in the data
// folder. Main thread only. No call throws; file problems are logged once and the values stay in memory.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/engine_module.h"

namespace mw {

class Engine;
class FileOps;

// Where saved data lives on the desktop: $XDG_DATA_HOME/<folderName> when that is an absolute path,
// else $HOME/.local/share/<folderName>. Empty (memory only, with a warning) when neither is known. The folder
// is not created here.
std::filesystem::path DefaultDataFolder(std::string_view folderName);

// The engine keeps one as a module (Engine::Prefs): it writes due changes at the end of every frame and
// flushes before a scene load and at quit, after every other module's Quit.
class PreferenceStore : public EngineModule {
  public:
    // Unsaved changes are written this many seconds of unscaled time after the first Tick that sees them.
    static constexpr double kAutoSaveDelay = 1.0;
    // After a failed write, Tick tries again this many seconds later rather than every frame.
    static constexpr double kRetryDelay = 10.0;

    // Loads dataFolder / "prefs.json". When it cannot be read for any reason the previous good copy
    // "prefs.json.bak" is used, the readable entries of a damaged file are recovered over it, and the
    // damaged file is moved aside as "prefs.json.corrupt-<UTC time>" before anything is written. The
    // folder is created on the first write, not here. An empty path keeps everything in memory: no file,
    // no log. `ops` (tests) replaces the real file system calls and must outlive the store.
    explicit PreferenceStore(std::filesystem::path dataFolder, FileOps* ops = nullptr);
    // The memory-only store an engine starts with.
    explicit PreferenceStore(Engine&) : PreferenceStore(std::filesystem::path{}) {}
    // Does not write: the engine flushes it (scene loads, quit).
    ~PreferenceStore() override = default;
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Setting a key stored with another type replaces its type. Keys and strings are UTF-8; invalid
    // sequences are written to the file as U+FFFD.
    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // A missing key, or one stored with another type, answers `def`.
    std::int32_t GetInt(std::string_view key, std::int32_t def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    std::string GetString(std::string_view key, std::string def = "") const;

    bool HasKey(std::string_view key) const;
    // Moves on whenever a stored value changes, so a reader that polls can skip an unchanged store.
    // No two stores of a process share a revision, so a reader that keeps (store, revision) is not
    // fooled by a new store made where an old one was.
    std::uint64_t Revision() const { return _revision; }
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes now if anything changed since the last good write. False when the write failed (the values
    // are kept and the store tries again later); true when nothing needed writing or memory only.
    bool Flush();

    // Called once a frame with the unscaled clock in seconds; writes unsaved changes once they are due.
    void Tick(double unscaledNow) {
        if (_dirty) TickWithChanges(unscaledNow);
    }

    int Order() const override { return std::numeric_limits<int>::max(); }
    void FrameEnd(double unscaledNow) override { Tick(unscaledNow); }
    void BeforeSceneLoad() override { Flush(); }
    void Quit() override { Flush(); }

    // The preference file; empty for a memory-only store.
    const std::filesystem::path& FilePath() const { return _file; }

  private:
    using Value = std::variant<std::int32_t, float, std::string>;

    void Put(std::string_view key, Value value);
    void MarkChanged();
    void TickWithChanges(double now);
    void Load();
    void TakeValues(const nlohmann::json& values, const std::filesystem::path& source);
    // Moves the files in _damaged aside; answers their new names.
    std::vector<std::string> SetDamagedAside(bool log);
    bool Write();

    FileOps* _ops;
    std::filesystem::path _folder;
    std::filesystem::path _file;
    std::map<std::string, Value, std::less<>> _values;
    std::uint64_t _revision;
    bool _dirty = false;
    bool _scheduled = false;
    double _dueAt = 0.0;
    // prefs.json is known to be a good copy, so it may become the backup on the next write.
    bool _primaryGood = false;
    // One error line per run of failed writes.
    bool _writeFailing = false;
    // Unreadable copies still to be moved aside before the next write.
    std::vector<std::filesystem::path> _damaged;
};

}  // namespace mw
