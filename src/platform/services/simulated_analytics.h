#pragma once
// The simulated analytics, second analytics and attribution services. Each call becomes one entry in
// its EventRecorder (in memory, and one JSON line in analytics.jsonl when the recorder has a file).
// The analytics service's remote configuration is RemoteConfig, ready a delay after Initialize.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/services/analytics.h"
#include "platform/services/service_scheduler.h"

namespace mw {

class EventRecorder;
class RemoteConfig;

class SimulatedAnalytics final : public IAnalytics {
  public:
    struct Settings {
        double remoteConfigDelay = 2.0;  // unscaled seconds from Initialize; negative: never ready
    };
    // Everything passed in must outlive the provider.
    SimulatedAnalytics(ServiceScheduler& scheduler, const RemoteConfig& remote, EventRecorder& recorder,
                       Settings settings);
    ~SimulatedAnalytics() override;

    void Initialize() override;
    void ProgressionEvent(ProgressionStatus status, std::string_view progression01,
                          std::string_view progression02) override;
    void DesignEvent(std::string_view name, std::optional<float> value = std::nullopt) override;
    void AdEvent(AdAction action, AdType type, std::string_view network, std::string_view placement) override;
    void BusinessEvent(std::string_view currency, int amount, std::string_view itemType,
                       std::string_view itemId, std::string_view cartType) override;
    void SetCustomDimension01(std::string_view value) override;
    bool IsRemoteConfigReady() const override { return _configReady; }
    std::string GetRemoteConfigValue(std::string_view key, std::string_view def = "") const override;

    // Ready on the next frame (or on the frame after Initialize, when not initialised yet).
    void MakeRemoteConfigReadyNow();
    bool IsInitialized() const { return _initialized; }
    const std::string& CustomDimension01() const { return _dimension01; }

  private:
    void ScheduleConfig(double delay);
    void Record(const nlohmann::json& entry);

    ServiceScheduler& _scheduler;
    const RemoteConfig& _remote;
    EventRecorder& _recorder;
    Settings _settings;
    bool _initialized = false;
    bool _configReady = false;
    bool _warnedEarly = false;
    ServiceTaskId _configTask = 0;
    std::string _dimension01;
};

class SimulatedSecondAnalytics final : public ISecondAnalytics {
  public:
    explicit SimulatedSecondAnalytics(EventRecorder& recorder) : _recorder(recorder) {}

    void SetLogging(bool enabled) override { _logging = enabled; }
    void Initialize(std::string_view key) override;
    void LogEvent(std::string_view name, const EventProperties& properties = {}) override;

    bool IsInitialized() const { return _initialized; }
    // Lets tests check the key arrived without it ever being written anywhere.
    bool HasKey(std::string_view key) const { return _initialized && _key == key; }

  private:
    EventRecorder& _recorder;
    std::string _key;
    bool _initialized = false;
    bool _logging = false;
    bool _warnedEarly = false;
};

class SimulatedAttribution final : public IAttribution {
  public:
    explicit SimulatedAttribution(EventRecorder& recorder) : _recorder(recorder) {}
    void TrackEvent(std::string_view name,
                    const std::map<std::string, std::string, std::less<>>& values) override;

  private:
    EventRecorder& _recorder;
};

}  // namespace mw
