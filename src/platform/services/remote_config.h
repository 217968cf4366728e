#pragma once
// RemoteConfig: the values the simulated publisher SDK and analytics service serve as "remote"
// configuration. Three layers, the later winning: assets/config/remote.json (shipped defaults),
// remote.json in the data folder (a local stand-in for the server), and overrides set at start-up
// (--remote KEY=VALUE). Each file is one JSON object of key -> number or string. Values are kept as
// text and converted on read, as a server's would be. Main thread only.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace mw {

class RemoteConfig {
  public:
    // Replaces the shipped layer. A missing or broken file logs one line and leaves the layer empty.
    void LoadDefaults(const std::filesystem::path& file);
    // Replaces the data-folder layer. A missing file is normal and silent; a broken one logs a line.
    void LoadLocal(const std::filesystem::path& file);

    // False (with a warning) for an empty key or one with control characters.
    bool SetOverride(std::string_view key, std::string_view value);
    // "KEY=VALUE", as given on the command line; false with a warning when there is no '='.
    bool SetOverrideArgument(std::string_view keyEqualsValue);
    void ClearOverrides() { _overrides.clear(); }

    // The value's text from the highest layer that has the key.
    std::optional<std::string> Find(std::string_view key) const;
    // `def` when the key is absent or its text is not a whole number (warned once per key).
    int GetInt(std::string_view key, int def) const;
    // `def` when the key is absent or its text is not a finite number (warned once per key).
    float GetFloat(std::string_view key, float def) const;
    std::string GetString(std::string_view key, std::string def) const;
    // Every key of every layer, sorted.
    std::vector<std::string> Keys() const;

  private:
    using Layer = std::map<std::string, std::string, std::less<>>;
    static Layer ReadLayer(const std::filesystem::path& file, bool warnIfMissing);
    void WarnOnce(std::string_view key, std::string_view text, const char* wanted) const;

    Layer _defaults;
    Layer _local;
    Layer _overrides;
    mutable std::set<std::string, std::less<>> _warned;
};

}  // namespace mw
