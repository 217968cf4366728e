#pragma once
// AdsManagerBase: the one door to advertising. The base is the template's stand-in without an ad
// network (no video is ever available, interstitials are "shown" at once); AdManagerNB drives the
// ad mediation service and DemoAdsManager fakes a half-second video.
//
// A stored callback is called at most once and then dropped: ad networks repeat their reward and
// failure events, and a late event must neither pay a reward twice nor answer a request the player
// did not make.
//
// Lives in the entry scene and is kept across scene loads; callers find it as
// AdsManagerBase::Instance() or through the roles of framework/roles/ad_roles.h. Main thread.
#include <string>
#include <string_view>

#include "framework/roles/ad_roles.h"
#include "framework/state/mono_singleton.h"

namespace mw::BaseTemplate {

using RVCallback = AdCallback;
using FSCallback = AdCallback;

class AdsManagerBase : public MonoSingleton<AdsManagerBase>, public IRewardedAds, public IInterstitialAds {
    MW_COMPONENT(AdsManagerBase, MonoSingleton<AdsManagerBase>)

  public:
    static void Describe(TypeBuilder<AdsManagerBase>& t);

    void OnCreate() override;

    bool ShowRV(RVCallback callback, std::string_view source) override;
    bool ShowIS(FSCallback callback, std::string_view source) override;
    virtual void ShowBanner() {}
    virtual void GetReward();
    bool IsRVAvailable() const override { return false; }
    bool IsPlayingAd() const override { return isPlayingAd; }

    // "RV_Seen" / "FS_Seen" counters, the second analytics service's event and the design event.
    void LaunchRVEvents(std::string_view source);
    void LaunchISEvents(std::string_view source);

    bool HasPendingRVCallback() const { return static_cast<bool>(_rvCallback); }
    bool HasPendingFSCallback() const { return static_cast<bool>(_fsCallback); }

    bool isPlayingAd = false;

  protected:
    // Hands the stored callback its answer and forgets it; nothing when none is waiting.
    void AnswerRV(bool success);
    void AnswerFS(bool success);
    // The level the events report: the game manager's, or the stored one outside a level scene.
    int CurrentLevel() const;

    RVCallback _rvCallback;
    FSCallback _fsCallback;
};

class DemoAdsManager : public AdsManagerBase {
    MW_COMPONENT(DemoAdsManager, AdsManagerBase)

  public:
    static void Describe(TypeBuilder<DemoAdsManager>&) {}
    // Plays a 0.5 s (game clock) pretend video, then GetReward: the callback receives false.
    bool ShowRV(RVCallback callback, std::string_view source) override;
    bool IsRVAvailable() const override { return true; }
};

}  // namespace mw::BaseTemplate
