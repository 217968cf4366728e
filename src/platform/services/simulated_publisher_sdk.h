#pragma once
// SimulatedPublisherSdk: the publisher SDK as a player without the real one would see it. Ready a
// configurable delay after Initialize; remote values from RemoteConfig; the level callbacks on a
// later frame; the privacy page and the tracking dialog drawn as simulated screens. The tracking
// answer is kept in the data folder (privacy.json), as the system would keep it.
#include <filesystem>
#include <optional>

#include "platform/services/publisher_sdk.h"
#include "platform/services/service_scheduler.h"
#include "platform/services/simulated_screen.h"

namespace mw {

class EventRecorder;
class RemoteConfig;

class SimulatedPublisherSdk final : public IPublisherSdk {
  public:
    struct Settings {
        double readyDelay = 1.0;  // unscaled seconds from Initialize; negative: never ready
        double levelCallbackDelay = 0;
        // Whether this device asks for tracking authorisation at all.
        bool trackingAuthorizationApplies = true;
    };

    // Everything passed in must outlive the provider. An empty data folder keeps the tracking answer
    // in memory; `recorder` may be null.
    SimulatedPublisherSdk(ServiceScheduler& scheduler, const RemoteConfig& remote, EventRecorder* recorder,
                          const std::filesystem::path& dataFolder, Settings settings);
    ~SimulatedPublisherSdk() override;

    void Initialize() override;
    bool IsInitialized() const override { return _initialized; }
    bool IsReady() const override { return _ready; }
    int GetRemoteInt(std::string_view key, int def) const override;
    float GetRemoteFloat(std::string_view key, float def) const override;
    void LevelStarted(int level) override;
    void LevelCompleted(int level, std::function<void()> onDone) override;
    void LevelFailed(int level, std::function<void()> onDone) override;
    void ShowPrivacySettings() override;
    void RequestTrackingAuthorization() override;
    bool IsTrackingAuthorizationRequired() const override;

    // ---- scripting ----
    // Ready on the next frame (or on the frame after Initialize, when not initialised yet).
    void MakeReadyNow();
    void SetReadyDelay(double seconds) { _settings.readyDelay = seconds; }
    std::optional<bool> TrackingAllowed() const { return _trackingAllowed; }

    // ---- screens: the privacy page (button 0 closes) and the tracking dialog (0 allow, 1 refuse) ----
    const SimulatedScreen* PrivacyScreen() const { return _privacy ? &*_privacy : nullptr; }
    const SimulatedScreen* TrackingScreen() const { return _tracking ? &*_tracking : nullptr; }
    bool PressPrivacyButton(int index);
    bool PressTrackingButton(int index);

  private:
    void ScheduleReady(double delay);
    void BecomeReady();
    void LevelEnded(const char* event, int level, std::function<void()> onDone);
    void Record(const char* event, int level = -1);
    void LoadPrivacy();
    void SavePrivacy();

    ServiceScheduler& _scheduler;
    const RemoteConfig& _remote;
    EventRecorder* _recorder;
    std::filesystem::path _privacyFile;
    Settings _settings;
    bool _initialized = false;
    bool _loaded = false;
    bool _ready = false;
    ServiceTaskId _readyTask = 0;
    std::optional<bool> _trackingAllowed;  // set once the player answered
    std::optional<SimulatedScreen> _privacy;
    std::optional<SimulatedScreen> _tracking;
};

}  // namespace mw
