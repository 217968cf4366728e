#pragma once
// Roles of the ads manager, which the monetisation area implements. It lives in the entry scene and
// is kept across loads; find it with FindPartner<R>() and treat nullptr as "no ads in this run".
// Every call and callback runs on the main thread.
#include <functional>
#include <string_view>

#include "framework/roles/role_ref.h"

namespace mw {

// One flag: whether the ad did what was asked (the reward was earned, the interstitial started).
using AdCallback = std::function<void(bool success)>;

// Rewarded videos. Grant a reward only from a callback that received true.
class IRewardedAds {
  public:
    virtual ~IRewardedAds() = default;
    // True when a video is being shown; `callback` then runs once, with true when the player earned
    // the reward or false when the video failed to show (closing it early calls nothing). False when
    // no video is available; the callback is then never called.
    virtual bool ShowRV(AdCallback callback, std::string_view source) = 0;
    virtual bool IsRVAvailable() const = 0;
    // A simulated video is running; some screens refuse actions meanwhile.
    virtual bool IsPlayingAd() const = 0;
};

// The interstitial between levels.
class IInterstitialAds {
  public:
    virtual ~IInterstitialAds() = default;
    // True when the interstitial will be shown; `callback` then runs once, with true when it
    // started and false when it failed to show. False when it is refused at once, and then the
    // callback is never called and the caller goes on by itself.
    virtual bool ShowIS(AdCallback callback, std::string_view source) = 0;
};

// The banner at the bottom of the screen.
class IBannerAds {
  public:
    virtual ~IBannerAds() = default;
    // Displays the banner unless the player is exempt from ads.
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
};

}  // namespace mw
