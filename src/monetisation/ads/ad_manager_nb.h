#pragma once
// AdManagerNB: the game's ads manager over the ad mediation service and the publisher SDK. It
// starts the SDK on its first frame; when the SDK is ready it applies the remote values, asks for
// an interstitial and the banner, and lets the entry loader load the first level. It decides
// whether a level-end interstitial may show (cooldown, minimum level, No-Ads), keeps the banner
// shown unless the player is exempt, and counts and reports what the player has seen.
//
// The first instance registers itself and is kept across loads; a later one (another copy of the
// entry scene) destroys its own object at once. Reach it with AdManagerNB::Instance(). Main thread.
#include <string>
#include <string_view>

#include "monetisation/ads/ads_manager_base.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"

namespace mw {

class IAdMediation;
class IPublisherSdk;
class Scene;

class AdManagerNB : public BaseTemplate::AdsManagerBase, public IBannerAds {
    MW_COMPONENT(AdManagerNB, BaseTemplate::AdsManagerBase)

  public:
    static void Describe(TypeBuilder<AdManagerNB>& t);

    // The registered instance, or nullptr.
    static AdManagerNB* Instance();

    // The mediation service's placement name of a caller's source ("" = its default placement).
    static std::string GetPlacementKey(std::string_view source);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroyed() override;

    bool ShowRV(BaseTemplate::RVCallback callback, std::string_view source) override;
    bool ShowIS(BaseTemplate::FSCallback callback, std::string_view source) override;
    bool IsRVAvailable() const override { return _rvAvailable; }
    // Displays the banner unless the remote "NoAds" group and a No-Ads purchase both apply.
    void ShowBanner() override;
    // Hides it whatever the rules say (the No-Ads offers call it).
    void HideBanner() override;
    bool IsBannerVisible() const;

    // Every 15 s: asks for an interstitial when none is loaded.
    void CheckReadiness();
    void OnNimbusLoadedEvent();
    void OnNimbusReadyEvent();

    // Designer values.
    float fs_standart = 30;  // seconds between two interstitials, and after a rewarded video
    int fs_minLevel = 3;     // lowest (0-based) level that may show an interstitial

  private:
    void Subscribe();
    void Unsubscribe();
    int ActiveBuildIndex() const;
    double UnscaledNow() const;

    inline static Ref<AdManagerNB> _instance;
    bool _rvAvailable = false;
    bool _duplicate = false;

    // The providers subscribed to, so a provider rebuilt since is not touched.
    IAdMediation* _ads = nullptr;
    IPublisherSdk* _sdk = nullptr;
    SubscriptionId _sceneLoaded = 0;
    SubscriptionId _sdkLoaded = 0, _sdkReady = 0;
    SubscriptionId _isLoadFailed = 0, _isShowSucceeded = 0, _isShowFailed = 0, _isClosed = 0;
    SubscriptionId _bannerLoaded = 0, _bannerLoadFailed = 0;
    SubscriptionId _rvRewarded = 0, _rvShowFailed = 0, _rvAvailability = 0;
};

}  // namespace mw
