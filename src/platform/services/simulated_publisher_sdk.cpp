/*
 * Stands in for the publisher SDK by posting its events to the service scheduler. Initialize posts
 * the Loaded event at once and readiness after the configured delay; until BecomeReady has run,
 * the remote getters return the caller's default. Level ends are recorded straight away, while
 * their callbacks go through the scheduler. Each simulated screen is an optional that is filled
 * when it opens and reset by its Press method. The tracking answer is read in the constructor and
 * written back when the player answers.
 */
#include "platform/services/simulated_publisher_sdk.h"

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/services/event_recorder.h"
#include "platform/services/remote_config.h"
#include "platform/services/service_files.h"

namespace mw {

SimulatedPublisherSdk::SimulatedPublisherSdk(ServiceScheduler& scheduler, const RemoteConfig& remote,
                                             EventRecorder* recorder, const std::filesystem::path& dataFolder,
                                             Settings settings)
    : _scheduler(scheduler), _remote(remote), _recorder(recorder), _settings(settings) {
    if (!dataFolder.empty()) _privacyFile = dataFolder / "privacy.json";
    LoadPrivacy();
}

SimulatedPublisherSdk::~SimulatedPublisherSdk() {
    // The posted tasks capture this object and all carry it as their owner, so one call drops them
    // before its members go away.
    _scheduler.CancelOwner(this);
}

void SimulatedPublisherSdk::Initialize() {
    if (_initialized) {
        Log::Warning("SimulatedPublisherSdk : already initialised");
        return;
    }
    _initialized = true;
    Record("initialize");
    _scheduler.Post(
        0,
        [this] {
            _loaded = true;
            Loaded.Raise();
        },
        this);
    ScheduleReady(_settings.readyDelay);
}

void SimulatedPublisherSdk::ScheduleReady(double delay) {
    // Cancelling first keeps at most one readiness task alive. It also happens for a negative
    // delay, which then posts nothing, and 0 in _readyTask means none is waiting.
    _scheduler.Cancel(_readyTask);
    _readyTask = 0;
    if (delay < 0) return;
    _readyTask = _scheduler.Post(
        delay, [this] { BecomeReady(); }, this);
}

void SimulatedPublisherSdk::BecomeReady() {
    _readyTask = 0;
    if (_ready) return;
    // Loaded always comes first, even when readiness was forced on the frame of Initialize.
    if (!_loaded) {
        _loaded = true;
        Loaded.Raise();
    }
    // Set before Ready is raised, so a handler that reads remote values gets the configured ones
    // and not its defaults.
    _ready = true;
    Log::Info("SimulatedPublisherSdk : ready");
    Record("ready");
    Ready.Raise();
}

void SimulatedPublisherSdk::MakeReadyNow() {
    _settings.readyDelay = 0;
    // Before Initialize only the stored delay changes, and Initialize uses it later. Afterwards
    // the waiting task is replaced by one with no delay.
    if (_initialized && !_ready) ScheduleReady(0);
}

int SimulatedPublisherSdk::GetRemoteInt(std::string_view key, int def) const {
    return _ready ? _remote.GetInt(key, def) : def;
}

float SimulatedPublisherSdk::GetRemoteFloat(std::string_view key, float def) const {
    return _ready ? _remote.GetFloat(key, def) : def;
}

void SimulatedPublisherSdk::LevelStarted(int level) {
    Record("level_started", level);
}

void SimulatedPublisherSdk::LevelCompleted(int level, std::function<void()> onDone) {
    LevelEnded("level_completed", level, std::move(onDone));
}

void SimulatedPublisherSdk::LevelFailed(int level, std::function<void()> onDone) {
    LevelEnded("level_failed", level, std::move(onDone));
}

void SimulatedPublisherSdk::LevelEnded(const char* event, int level, std::function<void()> onDone) {
    Record(event, level);
    if (!onDone) return;
    _scheduler.Post(_settings.levelCallbackDelay, std::move(onDone), this);
}

void SimulatedPublisherSdk::Record(const char* event, int level) {
    if (!_recorder) return;
    nlohmann::json e{{"event", event}};
    if (level >= 0) e["level"] = level;
    _recorder->Record(std::move(e));
}

void SimulatedPublisherSdk::ShowPrivacySettings() {
    if (_privacy) return;
    _privacy = SimulatedScreen{ServiceScreenKind::PrivacySettings,
                               "Privacy settings",
                               "Choose how your data is used for ads and measurement.",
                               {"Close"}};
    Record("privacy_settings_opened");
}

bool SimulatedPublisherSdk::PressPrivacyButton(int index) {
    if (!_privacy || index != 0) return false;
    _privacy.reset();
    Record("privacy_settings_closed");
    return true;
}

bool SimulatedPublisherSdk::IsTrackingAuthorizationRequired() const {
    // An answer loaded from the file counts too, and so does a refusal: the optional then holds
    // false, which is still a value.
    return _settings.trackingAuthorizationApplies && !_trackingAllowed.has_value();
}

void SimulatedPublisherSdk::RequestTrackingAuthorization() {
    if (!IsTrackingAuthorizationRequired() || _tracking) return;
    _tracking = SimulatedScreen{ServiceScreenKind::TrackingAuthorization,
                                "Allow tracking?",
                                "Your activity across other apps may be used to show you relevant ads.",
                                {"Allow", "Don't allow"}};
}

bool SimulatedPublisherSdk::PressTrackingButton(int index) {
    if (!_tracking || index < 0 || index > 1) return false;
    _tracking.reset();
    // Button 0 stores true and button 1 stores false. It must be set before SavePrivacy, which
    // writes nothing while there is no answer.
    _trackingAllowed = index == 0;
    Log::Info(std::string("SimulatedPublisherSdk : tracking ") + (index == 0 ? "allowed" : "refused"));
    Record(index == 0 ? "tracking_allowed" : "tracking_refused");
    SavePrivacy();
    return true;
}

void SimulatedPublisherSdk::LoadPrivacy() {
    if (_privacyFile.empty()) return;
    auto json = ReadJsonFile(_privacyFile, "SimulatedPublisherSdk");
    if (!json) return;
    auto it = json->find("trackingAllowed");
    // A missing or non-boolean entry leaves the answer unset, so the player can be asked again.
    if (it != json->end() && it->is_boolean()) _trackingAllowed = it->get<bool>();
}

void SimulatedPublisherSdk::SavePrivacy() {
    if (_privacyFile.empty() || !_trackingAllowed) return;
    nlohmann::json j{{"trackingAllowed", *_trackingAllowed}};
    WriteFileAtomically(_privacyFile, j.dump(2), "SimulatedPublisherSdk");
}

}  // namespace mw
