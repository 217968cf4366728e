/*
 * Keeps int, float and string values in memory by key and saves them together as one JSON
 * document, with a previous copy to fall back on. The constructor loads the file; if it cannot be
 * used, the values come from the backup and from the entries still readable in damaged text.
 * Setters change memory only and mark the store dirty, and a later tick or a direct Flush writes
 * everything. A failed write leaves the store dirty, so the values stay in memory and the save is
 * tried again. With an empty folder nothing is read or written.
 */
#include "platform/prefs/preference_store.h"

#include <nlohmann/json.hpp>

#include <atomic>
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

#include "platform/core/durable_file.h"
#include "platform/core/json_reader.h"
#include "platform/core/log.h"

namespace mw {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kFileName = "prefs.json";
// ReadCopy refuses a parsed document with any other number, so raising this makes existing files
// unusable unless older versions are handled there.
constexpr int kFormatVersion = 1;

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
        // Converting a finite double beyond float's range is undefined, so 1e39 is refused here
        // rather than cast.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
        return static_cast<float>(d);
    }
    if (!j.is_string()) return std::nullopt;
    const std::string& s = j.get_ref<const std::string&>();
    // Exactly "0x" and eight digits. from_chars takes no 0x prefix, so parsing starts after it.
    if (s.size() != 10 || s[0] != '0' || s[1] != 'x') return std::nullopt;
    std::uint32_t bits = 0;
    const auto [end, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), bits, 16);
    // from_chars stops at the first character that is not a digit, so "0x7f80zz00" gives no error
    // code and is refused by the end test.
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
        // The parser stores non-negative integers as unsigned. They are compared as 64-bit
        // unsigned first, because a huge one read as signed could wrap into range. 2147483647 is
        // accepted and 2147483648 refused.
        if (x.is_number_unsigned()) {
            const auto n = x.get<std::uint64_t>();
            if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
            return Value(static_cast<std::int32_t>(n));
        }
        // is_number_integer is also true for unsigned numbers, so this branch must come after the
        // unsigned one; it handles the negatives, down to -2147483648.
        if (x.is_number_integer()) {
            const auto n = x.get<std::int64_t>();
            if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
                return std::nullopt;
            return Value(static_cast<std::int32_t>(n));
        }
        return std::nullopt;
    }
    if (tag == "f") {
        // A whole number such as 3 is accepted under "f", but a fraction under "i" is refused.
        if (auto f = FloatFromJson(x)) return Value(*f);
        return std::nullopt;
    }
    if (tag == "s" && x.is_string()) return Value(x.get<std::string>());
    return std::nullopt;
}

// One copy of the file as read: Good when it parsed and has the top-level shape (single values are
// checked when taken), Bad when it exists but cannot be used.
struct Copy {
    enum State { Missing, Bad, Good } state = Missing;
    json doc;
    std::string text;  // what could be read of a bad copy, for salvage
    std::string why;
    bool garbled = false;  // read, but does not parse
};

// Works through the checks in order and returns at the first that fails, with the reason in why.
// doc is filled only for a Good copy.
Copy ReadCopy(FileOps& ops, const fs::path& file) {
    Copy c;
    switch (ops.ReadAll(file, c.text, c.why)) {
        case FileOps::ReadStatus::Missing:
            return c;
        case FileOps::ReadStatus::Failed:
            c.state = Copy::Bad;
            return c;
        case FileOps::ReadStatus::Ok:
            break;
    }
    // Bad until the last check passes, so each early return below reports a copy that cannot be
    // used.
    c.state = Copy::Bad;
    std::optional<json> parsed = ParseJson(c.text, &c.why);
    if (!parsed) {
        // Set only for a parse failure. Load salvages garbled text but leaves alone a document
        // that parses and has another version or shape.
        c.garbled = true;
        return c;
    }
    if (!parsed->is_object()) {
        c.why = "not an object";
        return c;
    }
    const auto version = parsed->find("version");
    if (version == parsed->end() || !version->is_number_integer() ||
        version->get<std::int64_t>() != kFormatVersion) {
        c.why = "unknown format version";
        return c;
    }
    const auto values = parsed->find("values");
    if (values == parsed->end() || !values->is_object()) {
        c.why = "no \"values\"";
        return c;
    }
    c.doc = std::move(*parsed);
    c.state = Copy::Good;
    return c;
}

// Reads the well-formed entries of "values" from a file that does not parse as a whole (cut short by a
// full disk, a bad sector, a stray edit): every {"i"|"f"|"s": value} that is complete before the damage.
class Salvager {
  public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    std::vector<std::pair<std::string, json>> found;

    bool null() { return Scalar(nullptr); }
    bool boolean(bool v) { return Scalar(v); }
    bool number_integer(number_integer_t v) { return Scalar(v); }
    bool number_unsigned(number_unsigned_t v) { return Scalar(v); }
    bool number_float(number_float_t v, const string_t&) { return Scalar(v); }
    bool string(string_t& v) { return Scalar(v); }
    bool binary(binary_t&) { return Scalar(nullptr); }
    bool start_object(std::size_t) { return Open(); }
    bool start_array(std::size_t) { return Open(); }
    bool end_array() { return Close(); }
    bool end_object() {
        // Depth 1 is the document, 2 the "values" object and 3 one entry, tested before Close
        // lowers it. In {"values":{"a":{"i":3},"b":{"i": the text ends inside b, so only a reaches
        // its closing brace and is kept.
        if (_depth == 3 && InValues() && _entryOk && _entry.size() == 1)
            found.emplace_back(_entryKey, _entry);
        return Close();
    }
    bool key(string_t& k) {
        if (_depth == 1) _topKey = k;
        // A key directly under "values" starts a new entry and clears what an earlier spoiled one
        // left behind.
        if (_depth == 2 && InValues()) {
            _entryKey = k;
            _entry = json::object();
            _entryOk = true;
        }
        if (_depth == 3) _tag = k;
        return true;
    }
    // Returning false stops the parser; the entries already in found stay.
    bool parse_error(std::size_t, const std::string&, const json::exception&) { return false; }

  private:
    bool InValues() const { return _topKey == "values"; }
    bool Open() {
        ++_depth;
        // Anything nested inside a value spoils it.
        if (_depth > 3) _entryOk = false;
        return true;
    }
    bool Close() {
        --_depth;
        return true;
    }
    bool Scalar(json v) {
        if (_depth == 3 && InValues())
            _entry[_tag] = std::move(v);
        else if (_depth == 2 && InValues())
            _entryOk = false;
        return true;
    }

    int _depth = 0;
    std::string _topKey, _entryKey, _tag;
    json _entry;
    bool _entryOk = false;
};

std::vector<std::pair<std::string, json>> Salvage(const std::string& text) {
    Salvager s;
    // The result is ignored because failure is the expected case here. With strict off, text after
    // a complete document is not an error either.
    json::sax_parse(text, &s, json::input_format_t::json, /*strict=*/false);
    return std::move(s.found);
}

}  // namespace

fs::path DefaultDataFolder(std::string_view folderName) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        fs::path p(xdg);
        // A relative XDG_DATA_HOME is ignored and HOME is used. With /data and the folder name "x"
        // the result is /data/x; from HOME it is .local/share/x below it.
        if (p.is_absolute()) return p / folderName;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return fs::path(home) / ".local" / "share" / folderName;
    Log::Warning("PreferenceStore : neither XDG_DATA_HOME nor HOME is set, preferences stay in memory");
    // The empty path is what makes a PreferenceStore keep its values in memory only.
    return {};
}

namespace {
// Each store starts its revisions in a range of its own.
std::uint64_t FirstRevision() {
    static std::atomic<std::uint64_t> stores{0};
    // The first store starts at 1 << 32 = 4294967296 and the second at 8589934592, so revisions of
    // two stores cannot match until one has made 2^32 changes. The atomic counter keeps the ranges
    // apart when stores are made on several threads.
    return (stores.fetch_add(1) + 1) << 32;
}
}  // namespace

// A null ops selects the real file system. The pointer is kept for later saves, so a FileOps
// passed in has to outlive the store.
PreferenceStore::PreferenceStore(fs::path dataFolder, FileOps* ops)
    : _ops(ops ? ops : &RealFileOps()), _folder(std::move(dataFolder)), _revision(FirstRevision()) {
    if (_folder.empty()) return;
    _file = _folder / kFileName;
    try {
        Load();
    } catch (const std::exception& e) {
        // Load may have taken some values before it threw; they are dropped so that the store
        // really starts empty, as the message says.
        _values.clear();
        Log::Error("PreferenceStore : cannot load " + _file.string() + " (" + e.what() + "), starting empty");
    }
}

void PreferenceStore::Load() {
    const fs::path backupFile = BackupPathOf(_file);
    Copy primary = ReadCopy(*_ops, _file);
    // A good primary ends the load here, without reading the backup.
    if (primary.state == Copy::Good) {
        _primaryGood = true;
        TakeValues(primary.doc["values"], _file);
        return;
    }
    Copy backup = ReadCopy(*_ops, backupFile);
    // Nothing is marked changed on a first run, so no file is written until a value is set.
    if (primary.state == Copy::Missing && backup.state == Copy::Missing) return;  // first run

    if (backup.state == Copy::Good) TakeValues(backup.doc["values"], backupFile);
    // A damaged file may still hold most of the progress, and the primary is the newer of the two: its
    // readable entries win over the backup's.
    int salvaged = 0;
    // The backup goes first because insert_or_assign lets the later file win: with a = 1 in the
    // backup and a = 2 still readable in the primary, a ends as 2.
    for (const Copy* c : {&backup, &primary}) {
        // Only text cut short or garbled: a whole document of another shape is not ours to pick apart.
        if (c->state != Copy::Bad || !c->garbled) continue;
        for (auto& [key, j] : Salvage(c->text)) {
            // Salvaged entries pass the same type and range checks as those of a good file, and
            // ones that fail are left out without a log line.
            if (auto value = ValueFromJson<Value>(j)) {
                _values.insert_or_assign(key, std::move(*value));
                ++salvaged;
            }
        }
    }

    std::string line = _file.string() + (primary.state == Copy::Missing ? " is missing" : " is corrupt");
    if (backup.state == Copy::Good)
        line += ", restored the previous copy";
    else if (salvaged > 0)
        line += ", no good copy";
    else
        line += ", no good copy, starting empty";
    if (primary.state == Copy::Bad) line += " (" + primary.why + ")";
    if (backup.state == Copy::Bad) line += "; its previous copy is damaged too (" + backup.why + ")";
    if (salvaged > 0) line += "; recovered " + std::to_string(salvaged) + " values from the damaged file";
    // A copy that is Bad is listed even when nothing could be salvaged from it, so that it is
    // moved aside before a save replaces it.
    if (primary.state == Copy::Bad) _damaged.push_back(_file);
    if (backup.state == Copy::Bad) _damaged.push_back(backupFile);
    for (const std::string& aside : SetDamagedAside(/*log=*/true))
        line += "; kept the damaged file as " + aside;
    // Only a missing primary with a good backup is a warning. The other cases that get this far
    // are errors.
    if (primary.state == Copy::Missing && backup.state == Copy::Good)
        Log::Warning("PreferenceStore : " + line);
    else
        Log::Error("PreferenceStore : " + line);
    // Rewrite prefs.json from what was recovered soon; the bad file must not become the backup.
    MarkChanged();
}

// Entries are judged one by one: a value of the wrong shape is logged and skipped, and the rest
// still load. A key already in memory is replaced.
void PreferenceStore::TakeValues(const json& values, const fs::path& source) {
    for (const auto& [key, j] : values.items()) {
        if (auto value = ValueFromJson<Value>(j))
            _values.insert_or_assign(key, std::move(*value));
        else
            Log::Error("PreferenceStore : skipped \"" + key + "\" in " + source.string() +
                       ", its value has the wrong shape");
    }
}

// Returns the new file names for the log. A file that cannot be moved stays in _damaged, so the
// next Write tries it again.
std::vector<std::string> PreferenceStore::SetDamagedAside(bool log) {
    std::vector<std::string> moved;
    for (auto it = _damaged.begin(); it != _damaged.end();) {
        std::string why;
        if (auto aside = SetAsideDamaged(*_ops, *it, why)) {
            moved.push_back(aside->filename().string());
            // erase returns the following element, so the iterator advances only in the failing
            // branch.
            it = _damaged.erase(it);
        } else {
            if (log)
                Log::Error("PreferenceStore : cannot keep the damaged " + it->string() + " aside (" + why +
                           ")");
            ++it;
        }
    }
    return moved;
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
    // A value of another type counts as absent and is not converted: after SetFloat("a", 1),
    // GetInt("a", 7) gives 7.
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
    // Deleting an absent key leaves the revision alone and causes no save.
    if (it == _values.end()) return;
    _values.erase(it);
    MarkChanged();
}

void PreferenceStore::DeleteAll() {
    if (_values.empty()) return;
    _values.clear();
    MarkChanged();
}

// Stores the value and marks a change only if the type or the content differs. Int 1 followed by
// float 1 is a change, because the variant index differs.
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
        // Setting the same value repeatedly neither raises the revision nor causes a write.
        if (same) return;
        it->second = std::move(value);
    }
    MarkChanged();
}

void PreferenceStore::MarkChanged() {
    ++_revision;
    // The revision counts each change, but a store that is already dirty keeps its due time.
    // Restarting the delay here would let a steady stream of changes put the save off forever.
    if (_dirty) return;
    _dirty = true;
    _scheduled = false;
}

void PreferenceStore::TickWithChanges(double now) {
    // The first tick after a change only sets the due time, as MarkChanged has no clock. Changes
    // made until then go into the same write.
    if (!_scheduled) {
        _scheduled = true;
        _dueAt = now + kAutoSaveDelay;
        return;
    }
    if (now < _dueAt) return;
    // A failed save moves the due time on by kRetryDelay, so the disk is not tried again on every
    // tick. A successful Flush clears _scheduled instead.
    if (!Flush()) _dueAt = now + kRetryDelay;
}

bool PreferenceStore::Flush() {
    if (!_dirty) return true;
    bool ok = false;
    try {
        ok = Write();
    } catch (const std::exception& e) {
        // One error line per run of failures; _writeFailing stays set until a write succeeds,
        // which keeps the retries quiet.
        if (!_writeFailing)
            Log::Error("PreferenceStore : cannot save " + _file.string() + " (" + e.what() +
                       "), keeping the values in memory");
        _writeFailing = true;
    }
    // _dirty stays set after a failure, which is what makes a later tick or Flush write again.
    if (!ok) return false;
    _dirty = false;
    _scheduled = false;
    return true;
}

// At every instant prefs.json or prefs.json.bak is a complete good copy (see WriteFileDurably).
bool PreferenceStore::Write() {
    // Reporting success lets Flush clear _dirty, so a store without a folder does not keep
    // retrying.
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
        // The tags match those ValueFromJson reads. A new value type needs a branch in both
        // places, and in the Salvager's entries the tag passes through unchanged.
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
    // The replace handler turns invalid UTF-8 into the replacement character. The default handler
    // throws, and one bad string would then stop every value from being saved.
    const std::string text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

    // A damaged file that could not be moved aside at load time is tried again, quietly: the save below
    // replaces it, and its readable entries are already in memory.
    if (!_damaged.empty()) SetDamagedAside(/*log=*/false);

    std::string reason;
    // The existing file is kept as the previous copy only when it loaded well or was written by
    // this store, so a damaged primary cannot take the place of a good backup.
    if (!WriteFileDurably(*_ops, _file, text, /*keepPrevious=*/_primaryGood, reason)) return fail(reason);
    _primaryGood = true;
    // Logged only after a reported failure, to close that error in the log.
    if (_writeFailing) Log::Info("PreferenceStore : saved " + _file.string() + " again");
    _writeFailing = false;
    return true;
}

}  // namespace mw
