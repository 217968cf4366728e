#pragma once
// The analytics services: IAnalytics (progression, design, ad and business events, a custom
// dimension, and its own remote configuration of string values), ISecondAnalytics (named events
// with a property map) and IAttribution (the attribution service's standard events). Sending never
// fails from the caller's side. Main thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/event.h"

namespace mw {

enum class ProgressionStatus { Start, Complete, Fail };
enum class AdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
enum class AdType { Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner };

const char* ToString(ProgressionStatus status);
const char* ToString(AdAction action);
const char* ToString(AdType type);

class IAnalytics {
  public:
    virtual ~IAnalytics() = default;

    // Starts the service and the fetch of its remote configuration. A second call is ignored.
    virtual void Initialize() = 0;

    virtual void ProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                  std::string_view progression02) = 0;
    virtual void DesignEvent(std::string_view name, std::optional<float> value = std::nullopt) = 0;
    virtual void AdEvent(AdAction action, AdType type, std::string_view network,
                         std::string_view placement) = 0;
    // `amount` in the currency's smallest unit (cents).
    virtual void BusinessEvent(std::string_view currency, int amount, std::string_view itemType,
                               std::string_view itemId, std::string_view cartType) = 0;
    virtual void SetCustomDimension01(std::string_view value) = 0;

    // The remote configuration: ready some time after Initialize.
    virtual bool IsRemoteConfigReady() const = 0;
    // The value of `key`, or `def` while not ready or when the configuration has no such key.
    virtual std::string GetRemoteConfigValue(std::string_view key, std::string_view def = "") const = 0;
    // Raised once, when the configuration becomes ready.
    Event<> RemoteConfigReady;
};

using EventValue = std::variant<std::int64_t, double, bool, std::string>;
using EventProperties = std::map<std::string, EventValue, std::less<>>;

class ISecondAnalytics {
  public:
    virtual ~ISecondAnalytics() = default;
    // Extra log lines per event (never the key).
    virtual void SetLogging(bool enabled) = 0;
    // `key` identifies the game with the service; it is kept, never logged or recorded.
    virtual void Initialize(std::string_view key) = 0;
    virtual void LogEvent(std::string_view name, const EventProperties& properties = {}) = 0;
};

class IAttribution {
  public:
    virtual ~IAttribution() = default;
    // The service's standard event names and parameter names.
    static constexpr const char* kPurchaseEvent = "purchase";
    static constexpr const char* kCurrency = "currency";
    static constexpr const char* kRevenue = "revenue";
    static constexpr const char* kQuantity = "quantity";

    virtual void TrackEvent(std::string_view name,
                            const std::map<std::string, std::string, std::less<>>& values) = 0;
    // The standard purchase event: kPurchaseEvent with the three standard parameters.
    void TrackPurchase(std::string_view currency, std::string_view revenue, std::string_view quantity) {
        TrackEvent(kPurchaseEvent, {{kCurrency, std::string(currency)},
                                    {kRevenue, std::string(revenue)},
                                    {kQuantity, std::string(quantity)}});
    }
};

}  // namespace mw
