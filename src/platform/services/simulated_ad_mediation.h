#pragma once
// SimulatedAdMediation: ads as a player would see them, without a network. A rewarded video is a
// full-screen countdown with a close button (closing early rewards nothing); an interstitial shows
// for a few seconds and closes; the banner is a strip at the bottom. Outcomes can be scripted one
// request at a time, and a share of requests can be made to fail deterministically (every Nth).
#include <deque>
#include <optional>
#include <string>

#include "platform/services/ad_mediation.h"
#include "platform/services/service_scheduler.h"
#include "platform/services/simulated_screen.h"

namespace mw {

class EventRecorder;

enum class RewardedOutcome { Reward, CloseEarly, Fail, Unavailable };
enum class InterstitialOutcome { Show, Fail };

class SimulatedAdMediation final : public IAdMediation {
  public:
    struct Settings {
        double rewardedLoadDelay = 1.0;  // until a video is available, at start and after each show
        double rewardedVideoSeconds = 5.0;
        double interstitialLoadDelay = 0.5;
        double interstitialSeconds = 3.0;
        double bannerLoadDelay = 0.5;
        // 0: never. N: the Nth, 2Nth, ... request of that kind fails.
        int rewardedShowFailEvery = 0;
        int interstitialLoadFailEvery = 0;
        int interstitialShowFailEvery = 0;
        int bannerLoadFailEvery = 0;
    };

    // `scheduler` must outlive the provider; `recorder` may be null.
    SimulatedAdMediation(ServiceScheduler& scheduler, EventRecorder* recorder, Settings settings);
    ~SimulatedAdMediation() override;

    bool IsRewardedVideoAvailable() const override { return _rvAvailable; }
    void ShowRewardedVideo(std::string_view placement) override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() const override { return _isReady; }
    void ShowInterstitial(std::string_view placement) override;
    void LoadBanner(BannerSize size, BannerPosition position) override;
    void DisplayBanner() override { _bannerWanted = true; }
    void HideBanner() override { _bannerWanted = false; }
    bool IsBannerVisible() const override { return _bannerLoaded && _bannerWanted; }

    // ---- scripting ----
    // The outcome of the next rewarded video, after `delay` unscaled seconds (Reward and CloseEarly:
    // the video's length; 0 for the default length). Unavailable takes videos away until
    // SetRewardedVideoAvailable(true); the other outcomes make a video available.
    void ScriptRewardedVideo(RewardedOutcome outcome, double delay = 0);
    // Forces availability (the change event follows on the next frame). true also ends Unavailable.
    void SetRewardedVideoAvailable(bool available);
    // The outcome of the next interstitial show. Show also makes one ready when none is loaded.
    void ScriptInterstitial(InterstitialOutcome outcome, double delay = 0);
    Settings& GetSettings() { return _settings; }

    // ---- screens: the running video or interstitial (button 0 closes it) and the banner ----
    const SimulatedScreen* FullScreen() const { return _fullScreen ? &*_fullScreen : nullptr; }
    const SimulatedScreen* BannerScreen() const { return IsBannerVisible() ? &_banner : nullptr; }
    bool PressFullScreenButton(int index);
    // Keeps the countdown of the running screen current (called once a frame).
    void RefreshScreens();

  private:
    struct RewardedScript {
        RewardedOutcome outcome;
        double delay;
    };
    struct InterstitialScript {
        InterstitialOutcome outcome;
        double delay;
    };
    static bool NthFails(int every, int& counter);
    void SetAvailableLater(bool available, double delay);
    void ReloadRewarded();
    void OpenFullScreen(ServiceScreenKind kind, std::string title, double seconds);
    void CloseFullScreen();
    void Record(const char* event, std::string_view placement = {}, std::string_view detail = {});

    ServiceScheduler& _scheduler;
    EventRecorder* _recorder;
    Settings _settings;

    bool _rvAvailable = false;
    bool _rvForcedUnavailable = false;
    std::deque<RewardedScript> _rvScripts;
    int _rvShows = 0;
    std::string _rvPlacement;

    bool _isReady = false;
    bool _isLoading = false;
    std::deque<InterstitialScript> _isScripts;
    int _isLoads = 0;
    int _isShows = 0;

    bool _bannerLoaded = false;
    bool _bannerWanted = false;
    int _bannerLoads = 0;
    SimulatedScreen _banner;

    std::optional<SimulatedScreen> _fullScreen;
    double _fullScreenEndsAt = 0;
    ServiceTaskId _fullScreenEnd = 0;
};

}  // namespace mw
