/*
 * Turns analytics and attribution calls into JSON entries and hands them to an EventRecorder.
 * SimulatedAnalytics also models remote configuration: Initialize posts a task on the scheduler,
 * and until it has run GetRemoteConfigValue answers with the caller's defaults. Both analytics
 * classes expect Initialize first, yet an event sent too early is still recorded, with a single
 * warning per object. The ToString functions supply the words stored in the entries, so changing
 * one changes the recorded data.
 */
#include "platform/services/simulated_analytics.h"

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/services/event_recorder.h"
#include "platform/services/remote_config.h"

namespace mw {

const char* ToString(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. With no
    // default case, compilers that check switches can point out a new enumerator.
    return "unknown";
}

const char* ToString(AdAction action) {
    switch (action) {
        case AdAction::Clicked:
            return "clicked";
        case AdAction::Show:
            return "show";
        case AdAction::FailedShow:
            return "failed_show";
        case AdAction::RewardReceived:
            return "reward_received";
        case AdAction::Request:
            return "request";
        case AdAction::Loaded:
            return "loaded";
    }
    return "unknown";
}

const char* ToString(AdType type) {
    switch (type) {
        case AdType::Video:
            return "video";
        case AdType::RewardedVideo:
            return "rewarded_video";
        case AdType::Playable:
            return "playable";
        case AdType::Interstitial:
            return "interstitial";
        case AdType::OfferWall:
            return "offer_wall";
        case AdType::Banner:
            return "banner";
    }
    return "unknown";
}

// ---- SimulatedAnalytics ----

SimulatedAnalytics::SimulatedAnalytics(ServiceScheduler& scheduler, const RemoteConfig& remote,
                                       EventRecorder& recorder, Settings settings)
    : _scheduler(scheduler), _remote(remote), _recorder(recorder), _settings(settings) {}

SimulatedAnalytics::~SimulatedAnalytics() {
    // The configuration task captures this and must not outlive it.
    _scheduler.CancelOwner(this);
}

void SimulatedAnalytics::Initialize() {
    // A repeated call neither records again nor restarts the configuration delay.
    if (_initialized) return;
    _initialized = true;
    _recorder.Record({{"event", "initialize"}});
    ScheduleConfig(_settings.remoteConfigDelay);
}

void SimulatedAnalytics::ScheduleConfig(double delay) {
    // At most one configuration task is pending, so a new delay replaces the old one. An id of 0
    // means none is waiting, and a negative delay leaves it that way.
    _scheduler.Cancel(_configTask);
    _configTask = 0;
    if (delay < 0) return;
    _configTask = _scheduler.Post(
        delay,
        [this] {
            _configTask = 0;
            if (_configReady) return;
            _configReady = true;
            Log::Info("SimulatedAnalytics : remote configuration ready");
            RemoteConfigReady.Raise();
        },
        this);
}

void SimulatedAnalytics::MakeRemoteConfigReadyNow() {
    // Before Initialize only the setting changes, and Initialize then schedules with 0. Afterwards
    // the waiting task is replaced, even if a negative delay had meant never.
    _settings.remoteConfigDelay = 0;
    if (_initialized && !_configReady) ScheduleConfig(0);
}

std::string SimulatedAnalytics::GetRemoteConfigValue(std::string_view key, std::string_view def) const {
    // Until the configuration is ready the default wins, even when _remote already holds a value
    // for the key.
    return _configReady ? _remote.GetString(key, std::string(def)) : std::string(def);
}

void SimulatedAnalytics::Record(const nlohmann::json& entry) {
    // The warning appears once, but the entry is recorded every time.
    if (!_initialized && !_warnedEarly) {
        _warnedEarly = true;
        Log::Warning("SimulatedAnalytics : event sent before Initialize");
    }
    _recorder.Record(entry);
}

void SimulatedAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                          std::string_view progression02) {
    Record({{"event", "progression"},
            {"status", ToString(status)},
            {"progression01", progression01},
            {"progression02", progression02}});
}

void SimulatedAnalytics::DesignEvent(std::string_view name, std::optional<float> value) {
    nlohmann::json e{{"event", "design"}, {"name", name}};
    // The key is left out when there is no value, which keeps a missing value distinct from a
    // recorded 0.
    if (value) e["value"] = *value;
    Record(e);
}

void SimulatedAnalytics::AdEvent(AdAction action, AdType type, std::string_view network,
                                 std::string_view placement) {
    Record({{"event", "ad"},
            {"action", ToString(action)},
            {"type", ToString(type)},
            {"network", network},
            {"placement", placement}});
}

void SimulatedAnalytics::BusinessEvent(std::string_view currency, int amount, std::string_view itemType,
                                       std::string_view itemId, std::string_view cartType) {
    Record({{"event", "business"},
            {"currency", currency},
            {"amount", amount},
            {"itemType", itemType},
            {"itemId", itemId},
            {"cartType", cartType}});
}

void SimulatedAnalytics::SetCustomDimension01(std::string_view value) {
    // Kept for CustomDimension01() and recorded as its own entry; later events do not carry it.
    _dimension01 = std::string(value);
    Record({{"event", "custom_dimension_01"}, {"value", value}});
}

// ---- SimulatedSecondAnalytics ----

void SimulatedSecondAnalytics::Initialize(std::string_view key) {
    // The first key stays; later calls are ignored, even if that key was empty.
    if (_initialized) return;
    _initialized = true;
    _key = std::string(key);
    if (_key.empty()) Log::Warning("SimulatedSecondAnalytics : initialised without a key");
    // Only the presence of a key is recorded, never its text.
    _recorder.Record({{"event", "initialize"}, {"hasKey", !_key.empty()}});
}

void SimulatedSecondAnalytics::LogEvent(std::string_view name, const EventProperties& properties) {
    if (!_initialized && !_warnedEarly) {
        _warnedEarly = true;
        Log::Warning("SimulatedSecondAnalytics : event sent before Initialize");
    }
    // Starts as an object so that an event without properties records {} and not null.
    nlohmann::json props = nlohmann::json::object();
    // The visit stores each value under its own JSON type, so numbers stay numbers. The init
    // capture gives the lambda a plain reference to the structured binding k.
    for (auto& [k, v] : properties) std::visit([&, &k = k](const auto& x) { props[k] = x; }, v);
    if (_logging)
        Log::Info("SimulatedSecondAnalytics : event " + std::string(name) + " " +
                  props.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    // The properties are moved away here, so the log line above has to be built first. Its replace
    // handler keeps invalid UTF-8 from making dump throw.
    _recorder.Record({{"event", "custom"}, {"name", name}, {"properties", std::move(props)}});
}

// ---- SimulatedAttribution ----

void SimulatedAttribution::TrackEvent(std::string_view name,
                                      const std::map<std::string, std::string, std::less<>>& values) {
    nlohmann::json v = nlohmann::json::object();
    // Unlike the custom events above, the caller's name becomes the "event" field itself.
    for (auto& [k, x] : values) v[k] = x;
    _recorder.Record({{"event", name}, {"values", std::move(v)}});
}

}  // namespace mw
