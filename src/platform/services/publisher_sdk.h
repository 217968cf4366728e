#pragma once
// IPublisherSdk: the publisher's SDK. It starts the ad stack, serves remote integer and float values,
// hears about level starts and ends, and owns the privacy pages. Every event and callback arrives on
// the main thread, on a frame after the call that caused it. Main thread only.
#include <functional>
#include <string_view>

#include "platform/core/event.h"

namespace mw {

class IPublisherSdk {
  public:
    virtual ~IPublisherSdk() = default;

    // Starts the SDK; Loaded and then Ready follow on later frames. A second call is ignored.
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsReady() const = 0;
    Event<> Loaded;
    // Raised once; remote values are final from then on.
    Event<> Ready;

    // The remote value of `key`, or `def` while the SDK is not ready or has no such value.
    virtual int GetRemoteInt(std::string_view key, int def) const = 0;
    virtual float GetRemoteFloat(std::string_view key, float def) const = 0;

    // `level` counts from 1. The callbacks of LevelCompleted and LevelFailed run exactly once.
    virtual void LevelStarted(int level) = 0;
    virtual void LevelCompleted(int level, std::function<void()> onDone) = 0;
    virtual void LevelFailed(int level, std::function<void()> onDone) = 0;

    // Opens the SDK's own privacy settings page over the game.
    virtual void ShowPrivacySettings() = 0;
    // Asks the player for tracking authorisation (a system dialog), when still needed.
    virtual void RequestTrackingAuthorization() = 0;
    // True while the player has not answered the tracking authorisation dialog.
    virtual bool IsTrackingAuthorizationRequired() const = 0;
};

}  // namespace mw
