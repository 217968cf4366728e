/*
 * Answers key lookups from three maps of text, filled from JSON files and start-up arguments.
 * ReadLayer checks a file and builds a fresh map that replaces the old layer whole, while
 * SetOverride edits the top layer one key at a time. The typed getters go through Find and then
 * parse the text; a value that does not parse gives the caller's default, and _warned keeps
 * repeated reads from flooding the log.
 */
#include "platform/services/remote_config.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/services/service_files.h"

namespace mw {
namespace {

constexpr std::size_t kMaxKeyLength = 128;
constexpr std::size_t kMaxValueLength = 4096;

bool IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyLength) return false;
    // unsigned char matters: where char is signed, UTF-8 bytes from 0x80 up would be negative and
    // fail the < 0x20 test.
    for (unsigned char c : key)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

RemoteConfig::Layer RemoteConfig::ReadLayer(const std::filesystem::path& file, bool warnIfMissing) {
    Layer layer;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        if (warnIfMissing) Log::Warning("RemoteConfig : no remote values file " + file.string());
        return layer;
    }
    auto json = ReadJsonFile(file, "RemoteConfig");
    if (!json) return layer;
    if (!json->is_object()) {
        Log::Error("RemoteConfig : " + file.string() + " must hold one object of key -> value; ignored");
        return layer;
    }
    for (auto& [key, value] : json->items()) {
        if (!IsValidKey(key)) {
            Log::Warning("RemoteConfig : " + file.string() + " : ignoring a malformed key");
            continue;
        }
        if (value.is_string()) {
            layer[key] = value.get<std::string>().substr(0, kMaxValueLength);
        } else if (value.is_number()) {
            // dump gives the number's JSON text, so 3 is kept as "3" but 3.0 as "3.0", which
            // GetInt rejects and GetFloat accepts.
            layer[key] = value.dump();
        } else {
            Log::Warning("RemoteConfig : " + file.string() + " : \"" + key +
                         "\" must be a number or a string; ignored");
        }
    }
    return layer;
}

void RemoteConfig::LoadDefaults(const std::filesystem::path& file) {
    _defaults = ReadLayer(file, true);
}

void RemoteConfig::LoadLocal(const std::filesystem::path& file) {
    _local = ReadLayer(file, false);
}

bool RemoteConfig::SetOverride(std::string_view key, std::string_view value) {
    if (!IsValidKey(key)) {
        Log::Warning("RemoteConfig : ignoring an override with an empty or malformed key");
        return false;
    }
    _overrides[std::string(key)] = std::string(value.substr(0, kMaxValueLength));
    // A new value may be wrong in its own way, so the key's earlier warning is forgotten.
    _warned.erase(std::string(key));
    return true;
}

bool RemoteConfig::SetOverrideArgument(std::string_view keyEqualsValue) {
    const auto eq = keyEqualsValue.find('=');
    if (eq == std::string_view::npos) {
        Log::Warning("RemoteConfig : --remote expects KEY=VALUE, got \"" + std::string(keyEqualsValue) +
                     "\"");
        return false;
    }
    // Only the first '=' splits: "a=b=c" sets a to "b=c", "a=" sets an empty text, and "=b" is
    // refused by SetOverride for its empty key.
    return SetOverride(keyEqualsValue.substr(0, eq), keyEqualsValue.substr(eq + 1));
}

std::optional<std::string> RemoteConfig::Find(std::string_view key) const {
    // Highest priority first, so the first hit wins. An override hides a file's value even when
    // its own text cannot be parsed.
    for (const Layer* layer : {&_overrides, &_local, &_defaults}) {
        if (auto it = layer->find(key); it != layer->end()) return it->second;
    }
    return std::nullopt;
}

void RemoteConfig::WarnOnce(std::string_view key, std::string_view text, const char* wanted) const {
    if (_warned.contains(key)) return;
    _warned.emplace(key);
    Log::Warning("RemoteConfig : \"" + std::string(key) + "\" = \"" + std::string(text) + "\" is not " +
                 wanted + "; the default applies");
}

int RemoteConfig::GetInt(std::string_view key, int def) const {
    auto text = Find(key);
    if (!text) return def;
    int value = 0;
    const char* end = text->data() + text->size();
    auto [ptr, err] = std::from_chars(text->data(), end, value);
    // from_chars stops at the first character it cannot use, so ptr != end catches "12px"; err
    // catches text without digits and values too large for int.
    if (err != std::errc() || ptr != end) {
        WarnOnce(key, *text, "a whole number");
        return def;
    }
    return value;
}

float RemoteConfig::GetFloat(std::string_view key, float def) const {
    auto text = Find(key);
    if (!text) return def;
    float value = 0;
    const char* end = text->data() + text->size();
    auto [ptr, err] = std::from_chars(text->data(), end, value);
    // from_chars also accepts "inf" and "nan", which isfinite turns away.
    if (err != std::errc() || ptr != end || !std::isfinite(value)) {
        WarnOnce(key, *text, "a number");
        return def;
    }
    return value;
}

std::string RemoteConfig::GetString(std::string_view key, std::string def) const {
    auto text = Find(key);
    return text ? *text : std::move(def);
}

std::vector<std::string> RemoteConfig::Keys() const {
    // The set merges keys that several layers share and yields them sorted.
    std::set<std::string, std::less<>> keys;
    for (const Layer* layer : {&_defaults, &_local, &_overrides})
        for (auto& [k, v] : *layer) keys.insert(k);
    return {keys.begin(), keys.end()};
}

}  // namespace mw
