#pragma once
// IAdMediation: the ad mediation service (rewarded videos, interstitials, banner). Requests return at
// once; their results arrive as events on the main thread, on a later frame. Main thread only.
#include <string>
#include <string_view>

#include "platform/core/event.h"

namespace mw {

enum class BannerPosition { Bottom, Top };
enum class BannerSize { Smart, Standard, Large };

class IAdMediation {
  public:
    virtual ~IAdMediation() = default;

    // ---- rewarded video ----
    virtual bool IsRewardedVideoAvailable() const = 0;
    // An empty placement is the service's default placement. Without an available video the show
    // fails (RewardedVideoShowFailed).
    virtual void ShowRewardedVideo(std::string_view placement) = 0;
    Event<bool> RewardedVideoAvailabilityChanged;
    // The player watched to the end; carries the placement shown. Closing early raises nothing.
    Event<const std::string&> RewardedVideoRewarded;
    // Carries a description of the error.
    Event<const std::string&> RewardedVideoShowFailed;

    // ---- interstitial ----
    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial(std::string_view placement) = 0;
    Event<> InterstitialReady;
    Event<const std::string&> InterstitialLoadFailed;
    Event<> InterstitialShowSucceeded;
    Event<const std::string&> InterstitialShowFailed;
    Event<> InterstitialClosed;

    // ---- banner ----
    virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;
    // Shows the loaded banner; before it has loaded, the banner appears once it does.
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;
    virtual bool IsBannerVisible() const = 0;
    Event<> BannerLoaded;
    Event<const std::string&> BannerLoadFailed;
};

}  // namespace mw
