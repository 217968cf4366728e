#include "platform/prefs/preference_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/core/log.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kFileName = "prefs.json";
constexpr int kFormatVersion = 1;

std::string ErrnoMessage(int err) {
    return std::error_code(err, std::generic_category()).message();
}

fs::path WithSuffix(const fs::path& file, const char* suffix) {
    fs::path p = file;
    p += suffix;
    return p;
}

// Finite floats are JSON numbers (the shortest text that reads back as the same double, hence the same
// float). Infinities and NaNs have no JSON number, so they are written as their bits: "0x7f800000".
json FloatToJson(float value) {
    if (std::isfinite(value)) return static_cast<double>(value);
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(std::bit_cast<std::uint32_t>(value)));
    return std::string(text);
}

std::optional<float> FloatFromJson(const json& j) {
    if (j.is_number()) {
        const double d = j.get<double>();
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
        return static_cast<float>(d);
    }
    if (!j.is_string()) return std::nullopt;
    const std::string& s = j.get_ref<const std::string&>();
    if (s.size() != 10 || s[0] != '0' || s[1] != 'x') return std::nullopt;
    std::uint32_t bits = 0;
    const auto [end, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), bits, 16);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return std::bit_cast<float>(bits);
}

// A value is an object with exactly one member naming its type: {"i":3}, {"f":0.5} or {"s":"x"}.
template <typename Value>
std::optional<Value> ValueFromJson(const json& j) {
    if (!j.is_object() || j.size() != 1) return std::nullopt;
    const auto it = j.begin();
    const std::string& tag = it.key();
    const json& x = it.value();
    if (tag == "i") {
        if (x.is_number_unsigned()) {
            const auto n = x.get<std::uint64_t>();
            if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
            return Value(static_cast<std::int32_t>(n));
        }
        if (x.is_number_integer()) {
            const auto n = x.get<std::int64_t>();
            if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
                return std::nullopt;
            return Value(static_cast<std::int32_t>(n));
        }
        return std::nullopt;
    }
    if (tag == "f") {
        if (auto f = FloatFromJson(x)) return Value(*f);
        return std::nullopt;
    }
    if (tag == "s" && x.is_string()) return Value(x.get<std::string>());
    return std::nullopt;
}

enum class ReadResult { Missing, Bad, Good };

// Good means the file parsed and has the top-level shape; single values are checked when taken.
ReadResult ReadDocument(const fs::path& file, json& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code ec;
        return fs::exists(file, ec) ? ReadResult::Bad : ReadResult::Missing;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return ReadResult::Bad;
    json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return ReadResult::Bad;
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() ||
        version->get<std::int64_t>() != kFormatVersion)
        return ReadResult::Bad;
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) return ReadResult::Bad;
    out = std::move(doc);
    return ReadResult::Good;
}

// Writes `text` to `file` and forces it to the disk; on failure `reason` says why.
bool WriteFileDurably(const fs::path& file, const std::string& text, std::string& reason) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) {
        reason = "cannot open " + file.string() + ": " + ErrnoMessage(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
              ::fsync(::fileno(f)) == 0;
    int err = ok ? 0 : errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) reason = "cannot write " + file.string() + ": " + ErrnoMessage(err);
    return ok;
}

bool SyncPath(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

fs::path DefaultDataFolder(std::string_view folderName) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        fs::path p(xdg);
        if (p.is_absolute()) return p / folderName;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return fs::path(home) / ".local" / "share" / folderName;
    Log::Warning("PreferenceStore : neither XDG_DATA_HOME nor HOME is set, preferences stay in memory");
    return {};
}

PreferenceStore::PreferenceStore(fs::path dataFolder) : _folder(std::move(dataFolder)) {
    if (_folder.empty()) return;
    _file = _folder / kFileName;
    try {
        Load();
    } catch (const std::exception& e) {
        _values.clear();
        Log::Error("PreferenceStore : cannot load " + _file.string() + " (" + e.what() + "), starting empty");
    }
}

void PreferenceStore::Load() {
    json doc;
    fs::path source = _file;
    const ReadResult primary = ReadDocument(_file, doc);
    if (primary == ReadResult::Good) {
        _primaryGood = true;
    } else {
        source = WithSuffix(_file, ".bak");
        const ReadResult fromBackup = ReadDocument(source, doc);
        if (primary == ReadResult::Missing && fromBackup == ReadResult::Missing) return;  // first run
        const std::string what =
            _file.string() + (primary == ReadResult::Missing ? " is missing" : " is corrupt");
        if (fromBackup != ReadResult::Good) {
            Log::Error("PreferenceStore : " + what + ", no good copy, starting empty");
            return;
        }
        if (primary == ReadResult::Missing)
            Log::Warning("PreferenceStore : " + what + ", restored the previous copy");
        else
            Log::Error("PreferenceStore : " + what + ", restored the previous copy");
        // Rewrite prefs.json from the copy soon; the bad file must not become the backup.
        MarkChanged();
    }
    for (const auto& [key, j] : doc["values"].items()) {
        if (auto value = ValueFromJson<Value>(j))
            _values.insert_or_assign(key, std::move(*value));
        else
            Log::Error("PreferenceStore : skipped \"" + key + "\" in " + source.string() +
                       ", its value has the wrong shape");
    }
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    Put(key, Value(value));
}
void PreferenceStore::SetFloat(std::string_view key, float value) {
    Put(key, Value(value));
}
void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Put(key, Value(std::string(value)));
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t def) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return def;
    const auto* v = std::get_if<std::int32_t>(&it->second);
    return v != nullptr ? *v : def;
}

float PreferenceStore::GetFloat(std::string_view key, float def) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return def;
    const auto* v = std::get_if<float>(&it->second);
    return v != nullptr ? *v : def;
}

std::string PreferenceStore::GetString(std::string_view key, std::string def) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return def;
    const auto* v = std::get_if<std::string>(&it->second);
    return v != nullptr ? *v : def;
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return _values.find(key) != _values.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    const auto it = _values.find(key);
    if (it == _values.end()) return;
    _values.erase(it);
    MarkChanged();
}

void PreferenceStore::DeleteAll() {
    if (_values.empty()) return;
    _values.clear();
    MarkChanged();
}

void PreferenceStore::Put(std::string_view key, Value value) {
    const auto it = _values.find(key);
    if (it == _values.end()) {
        _values.emplace(std::string(key), std::move(value));
    } else {
        // Floats compare by bits so that -0 replaces 0 and an unchanged NaN is no change.
        const bool same = it->second.index() == value.index() &&
                          (std::holds_alternative<float>(value)
                               ? std::bit_cast<std::uint32_t>(std::get<float>(it->second)) ==
                                     std::bit_cast<std::uint32_t>(std::get<float>(value))
                               : it->second == value);
        if (same) return;
        it->second = std::move(value);
    }
    MarkChanged();
}

void PreferenceStore::MarkChanged() {
    if (_dirty) return;
    _dirty = true;
    _scheduled = false;
}

void PreferenceStore::TickWithChanges(double now) {
    if (!_scheduled) {
        _scheduled = true;
        _dueAt = now + kAutoSaveDelay;
        return;
    }
    if (now < _dueAt) return;
    if (!Flush()) _dueAt = now + kRetryDelay;
}

bool PreferenceStore::Flush() {
    if (!_dirty) return true;
    bool ok = false;
    try {
        ok = Write();
    } catch (const std::exception& e) {
        if (!_writeFailing)
            Log::Error("PreferenceStore : cannot save " + _file.string() + " (" + e.what() +
                       "), keeping the values in memory");
        _writeFailing = true;
    }
    if (!ok) return false;
    _dirty = false;
    _scheduled = false;
    return true;
}

// At every instant prefs.json or prefs.json.bak is a complete good copy: the new text goes to a temporary
// file that is synced before it is renamed over prefs.json, and the backup is replaced by renaming too.
bool PreferenceStore::Write() {
    if (_file.empty()) return true;
    const auto fail = [this](const std::string& reason) {
        if (!_writeFailing)
            Log::Error("PreferenceStore : cannot save " + _file.string() + " (" + reason +
                       "), keeping the values in memory");
        _writeFailing = true;
        return false;
    };

    json values = json::object();
    for (const auto& [key, value] : _values) {
        json entry = json::object();
        if (const auto* i = std::get_if<std::int32_t>(&value))
            entry["i"] = *i;
        else if (const auto* f = std::get_if<float>(&value))
            entry["f"] = FloatToJson(*f);
        else
            entry["s"] = std::get<std::string>(value);
        values[key] = std::move(entry);
    }
    json doc = json::object();
    doc["version"] = kFormatVersion;
    doc["values"] = std::move(values);
    const std::string text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

    std::error_code ec;
    fs::create_directories(_folder, ec);
    if (ec) return fail("cannot create " + _folder.string() + ": " + ec.message());

    const fs::path temp = WithSuffix(_file, ".tmp");
    std::string reason;
    if (!WriteFileDurably(temp, text, reason)) {
        fs::remove(temp, ec);
        return fail(reason);
    }

    // The current file becomes the backup only when it is known to be good; a hard link shares its synced
    // data, a copy is synced first. If neither works the older backup stays, which is still a good copy.
    if (_primaryGood) {
        const fs::path backup = WithSuffix(_file, ".bak");
        const fs::path backupTemp = WithSuffix(_file, ".bak.tmp");
        fs::remove(backupTemp, ec);
        bool staged = ::link(_file.c_str(), backupTemp.c_str()) == 0;
        if (!staged) {
            staged = fs::copy_file(_file, backupTemp, fs::copy_options::overwrite_existing, ec) &&
                     SyncPath(backupTemp, 0);
        }
        if (staged) {
            fs::rename(backupTemp, backup, ec);
            staged = !ec;
        }
        if (!staged) fs::remove(backupTemp, ec);
    }

    fs::rename(temp, _file, ec);
    if (ec) {
        const std::string message = ec.message();
        fs::remove(temp, ec);
        return fail("cannot replace " + _file.string() + ": " + message);
    }
    // Makes the renames durable; some file systems cannot sync a folder, and the files are whole anyway.
    SyncPath(_folder, O_DIRECTORY);
    _primaryGood = true;
    if (_writeFailing) Log::Info("PreferenceStore : saved " + _file.string() + " again");
    _writeFailing = false;
    return true;
}

}  // namespace mw
