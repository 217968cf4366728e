/*
 * Fills a map of strings in two stages. OnCreate seeds it with defaults and, when "fetched_once"
 * is 1, lays the stored preferences over them. OnFrame then polls the analytics service, copies
 * its answers into the map and stores the non-empty ones for the next run; _isFetched ends the
 * polling.
 */
#include "framework/remote/remote.h"

#include "framework/service_access.h"
#include "framework/tools/dev_overlay.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/analytics.h"

namespace mw::BaseTemplate {

void Remote::Describe(TypeBuilder<Remote>& t) {
    t.Field("_keysToFetch", &Remote::_keysToFetch);
    t.Field("_initializeAnalytics", &Remote::_initializeAnalytics);
}

std::string Remote::Value(std::string_view key, std::string_view def) const {
    auto it = _remotes.find(key);
    return it == _remotes.end() ? std::string(def) : it->second;
}

void Remote::OnCreate() {
    Engine& engine = GetEngine();
    if (Remote* registered = Instance(); registered && registered != this) {
        engine.Destroy(Owner());
    } else {
        engine.KeepAcrossLoads(Owner());
    }

    if (_initializeAnalytics) AnalyticsService(engine).Initialize();

    _remotes = ValueMap{{"banned_lvl1", "None"}, {"banned_lvl2", "None"}};
    PreferenceStore& prefs = engine.Prefs();
    if (prefs.GetInt("fetched_once", 0) == 1) {
        Log::Info("Loading fetched from playerpref");
        for (const std::string& key : _keysToFetch) {
            // A key with nothing stored becomes an empty string, replacing a "None" default, so
            // Value returns "" for it and not the caller's `def`.
            _remotes[key] = prefs.GetString(key, "");
            Log::Info("Loading remote from player prefs : " + key + " : " + _remotes[key]);
        }
    }
}

void Remote::OnFrame() {
    if (BuildFlavour::IsDevelopment())
        DevOverlay::StatusBox(0, static_cast<float>(DevOverlay::ScreenHeight() - 8), 32, 8, _isFetched);

    Engine& engine = GetEngine();
    IAnalytics& analytics = AnalyticsService(engine);
    if (_isFetched || !analytics.IsRemoteConfigReady()) return;

    Log::Info("Remote : remote values fetched");
    PreferenceStore& prefs = engine.Prefs();
    for (const std::string& key : _keysToFetch) {
        std::string value = analytics.GetRemoteConfigValue(key, "");
        _remotes[key] = value;
        // The map takes empty answers too, but the store keeps its last non-empty value. One
        // non-empty answer is enough to end the polling, even if the other keys came back empty.
        if (!value.empty()) {
            _isFetched = true;
            prefs.SetInt("fetched_once", 1);
            prefs.SetString(key, value);
            std::string line = "Remote value fetched [";
            line += key;
            line += "]=>[";
            line += value;
            line += "]";
            Log::Info(line);
        }
    }
    // Raised after the loop, so listeners see the answers for the whole key list.
    OnRemoteFetched.Raise();
}

}  // namespace mw::BaseTemplate
