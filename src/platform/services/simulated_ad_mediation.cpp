/*
 * Plays out ad requests in memory on a ServiceScheduler. Each request is checked when it is made,
 * then its events are posted as tasks that run when their delay is up, so callers get results
 * through events and not from the call itself. Rewarded videos and interstitials share one
 * full-screen slot, _fullScreen, so only one can run at a time. OpenFullScreen fills the slot, and
 * either the end task in _fullScreenEnd or PressFullScreenButton empties it. Scripted outcomes are
 * queued per ad kind and used up by later shows, ahead of the every-Nth failure settings.
 */
#include "platform/services/simulated_ad_mediation.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/services/event_recorder.h"

namespace mw {

SimulatedAdMediation::SimulatedAdMediation(ServiceScheduler& scheduler, EventRecorder* recorder,
                                           Settings settings)
    : _scheduler(scheduler), _recorder(recorder), _settings(settings) {
    _banner.kind = ServiceScreenKind::Banner;
    _banner.title = "Advertisement";
    _banner.fullScreen = false;
    // Videos start out unavailable; this posts the first load, so _settings must already be set.
    ReloadRewarded();
}

SimulatedAdMediation::~SimulatedAdMediation() {
    // Posted tasks capture this, so those still waiting must go before the object does.
    _scheduler.CancelOwner(this);
}

// Counts the call even when every is 0, so a setting changed later works on the running total.
// With every = 3, calls 3, 6 and 9 fail.
bool SimulatedAdMediation::NthFails(int every, int& counter) {
    ++counter;
    return every > 0 && counter % every == 0;
}

void SimulatedAdMediation::Record(const char* event, std::string_view placement, std::string_view detail) {
    if (!_recorder) return;
    nlohmann::json e{{"event", event}};
    if (!placement.empty()) e["placement"] = placement;
    if (!detail.empty()) e["detail"] = detail;
    _recorder->Record(std::move(e));
}

// ---- rewarded video ----

void SimulatedAdMediation::SetAvailableLater(bool available, double delay) {
    // The checks run when the task fires, not when it is posted: a reload posted before videos
    // were forced away finds the flag set and does nothing.
    _scheduler.Post(
        delay,
        [this, available] {
            // A later force may have overtaken this change.
            if (available && _rvForcedUnavailable) return;
            // The event reports changes only, so repeating the current state raises nothing.
            if (_rvAvailable == available) return;
            _rvAvailable = available;
            RewardedVideoAvailabilityChanged.Raise(available);
        },
        this);
}

void SimulatedAdMediation::ReloadRewarded() {
    SetAvailableLater(true, _settings.rewardedLoadDelay);
}

void SimulatedAdMediation::ShowRewardedVideo(std::string_view placement) {
    // Copies the placement and reports the failure through a task, so the event never fires inside
    // the caller's own call.
    auto fail = [this, p = std::string(placement)](const std::string& why, double delay) {
        Record("rewarded_show_failed", p, why);
        _scheduler.Post(
            delay, [this, why] { RewardedVideoShowFailed.Raise(why); }, this);
    };
    // These two refusals come before the script queue and the counter, so a refused show uses up
    // neither.
    if (_fullScreen) return fail("an ad is already showing", 0);
    if (!_rvAvailable) return fail("no video available", 0);

    std::optional<RewardedScript> script;
    if (!_rvScripts.empty()) {
        script = _rvScripts.front();
        _rvScripts.pop_front();
    }
    // Evaluated even when a script decides the outcome, so scripted shows still move the counter.
    // With a setting of 2, a scripted first show means the next unscripted one fails.
    const bool nthFails = NthFails(_settings.rewardedShowFailEvery, _rvShows);
    if (script ? script->outcome == RewardedOutcome::Fail : nthFails)
        return fail("simulated show failure", script ? script->delay : 0);

    // Kept as a member because the end task and an early close read it after the caller's view may
    // be gone.
    _rvPlacement = std::string(placement);
    const bool closesEarly = script && script->outcome == RewardedOutcome::CloseEarly;
    const double seconds = script && script->delay > 0 ? script->delay : _settings.rewardedVideoSeconds;
    Record("rewarded_shown", _rvPlacement);
    // The running video is used up; CloseFullScreen starts loading the next one.
    SetAvailableLater(false, 0);
    OpenFullScreen(ServiceScreenKind::RewardedVideo, "Rewarded video", seconds);
    _fullScreenEnd = _scheduler.Post(
        seconds,
        [this, closesEarly] {
            _fullScreenEnd = 0;
            // The slot is emptied before the reward is raised, so a handler sees no ad on screen.
            CloseFullScreen();
            // A scripted early close still runs for the full length and then ends without a reward
            // event.
            if (closesEarly) {
                Record("rewarded_closed_early", _rvPlacement);
                return;
            }
            Record("rewarded", _rvPlacement);
            RewardedVideoRewarded.Raise(_rvPlacement);
        },
        this);
}

void SimulatedAdMediation::ScriptRewardedVideo(RewardedOutcome outcome, double delay) {
    // Nothing is queued here, and outcomes queued earlier stay in place for when videos return.
    if (outcome == RewardedOutcome::Unavailable) {
        SetRewardedVideoAvailable(false);
        return;
    }
    _rvScripts.push_back({outcome, std::max(0.0, delay)});
    SetRewardedVideoAvailable(true);
}

void SimulatedAdMediation::SetRewardedVideoAvailable(bool available) {
    // The flag changes at once but availability follows in a task, so a pending load cannot bring
    // videos back in between.
    _rvForcedUnavailable = !available;
    SetAvailableLater(available, 0);
}

// ---- interstitial ----

void SimulatedAdMediation::LoadInterstitial() {
    if (_isReady || _isLoading) return;
    _isLoading = true;
    // Decided at request time; calls ignored above do not count towards the Nth failure.
    const bool fails = NthFails(_settings.interstitialLoadFailEvery, _isLoads);
    _scheduler.Post(
        _settings.interstitialLoadDelay,
        [this, fails] {
            _isLoading = false;
            if (fails) {
                Record("interstitial_load_failed");
                InterstitialLoadFailed.Raise("simulated load failure");
                return;
            }
            _isReady = true;
            InterstitialReady.Raise();
        },
        this);
}

void SimulatedAdMediation::ScriptInterstitial(InterstitialOutcome outcome, double delay) {
    _isScripts.push_back({outcome, std::max(0.0, delay)});
    // Readiness is set at once, so ShowInterstitial can follow directly without waiting for the
    // event.
    if (outcome == InterstitialOutcome::Show && !_isReady) {
        _isLoading = false;
        _isReady = true;
        _scheduler.Post(
            0, [this] { InterstitialReady.Raise(); }, this);
    }
}

void SimulatedAdMediation::ShowInterstitial(std::string_view placement) {
    auto fail = [this, p = std::string(placement)](const std::string& why, double delay) {
        Record("interstitial_show_failed", p, why);
        _scheduler.Post(
            delay, [this, why] { InterstitialShowFailed.Raise(why); }, this);
    };
    if (_fullScreen) return fail("an ad is already showing", 0);
    // The script is taken before the readiness check: a scripted failure needs no loaded ad, and a
    // Show script is used up even if none is ready.
    std::optional<InterstitialScript> script;
    if (!_isScripts.empty()) {
        script = _isScripts.front();
        _isScripts.pop_front();
    }
    if (script && script->outcome == InterstitialOutcome::Fail)
        return fail("simulated show failure", script->delay);
    if (!_isReady) return fail("no interstitial loaded", 0);
    // Unlike rewarded videos, scripted shows skip the counter. A failure here leaves _isReady set,
    // so the same ad can be shown again.
    if (!script && NthFails(_settings.interstitialShowFailEvery, _isShows))
        return fail("simulated show failure", 0);

    _isReady = false;
    const double seconds = script && script->delay > 0 ? script->delay : _settings.interstitialSeconds;
    Record("interstitial_shown", placement);
    OpenFullScreen(ServiceScreenKind::Interstitial, "Advertisement", seconds);
    _scheduler.Post(
        0, [this] { InterstitialShowSucceeded.Raise(); }, this);
    _fullScreenEnd = _scheduler.Post(
        seconds,
        [this] {
            _fullScreenEnd = 0;
            CloseFullScreen();
            InterstitialClosed.Raise();
        },
        this);
}

// ---- banner ----

void SimulatedAdMediation::LoadBanner(BannerSize, BannerPosition) {
    // Size and position have no effect. Each call counts and posts its own load, and a failed one
    // leaves an already loaded banner in place.
    const bool fails = NthFails(_settings.bannerLoadFailEvery, _bannerLoads);
    _scheduler.Post(
        _settings.bannerLoadDelay,
        [this, fails] {
            if (fails) {
                BannerLoadFailed.Raise("simulated load failure");
                return;
            }
            _bannerLoaded = true;
            BannerLoaded.Raise();
        },
        this);
}

// ---- screens ----

void SimulatedAdMediation::OpenFullScreen(ServiceScreenKind kind, std::string title, double seconds) {
    _fullScreen = SimulatedScreen{kind, std::move(title), "", {"Close"}};
    _fullScreen->totalSeconds = static_cast<float>(seconds);
    _fullScreen->secondsLeft = static_cast<float>(seconds);
    _fullScreenEndsAt = _scheduler.Now() + seconds;
}

void SimulatedAdMediation::CloseFullScreen() {
    // The kind must be read before the reset. Only rewarded videos reload by themselves; an
    // interstitial needs a new LoadInterstitial.
    const bool wasRewarded = _fullScreen && _fullScreen->kind == ServiceScreenKind::RewardedVideo;
    _fullScreen.reset();
    if (wasRewarded && !_rvForcedUnavailable) ReloadRewarded();
}

bool SimulatedAdMediation::PressFullScreenButton(int index) {
    if (!_fullScreen || index != 0) return false;
    // A countdown that has run out wins over a press in the same frame: its end is only waiting for
    // the pump.
    if (_scheduler.Now() >= _fullScreenEndsAt) return true;
    // Without this the end task would still fire and grant the reward. For a 5 second video opened
    // at 100, a press at 104 closes it unrewarded, while one at 105 leaves the end task to reward
    // it.
    _scheduler.Cancel(_fullScreenEnd);
    _fullScreenEnd = 0;
    const bool interstitial = _fullScreen->kind == ServiceScreenKind::Interstitial;
    if (!interstitial) Record("rewarded_closed_early", _rvPlacement);
    CloseFullScreen();
    if (interstitial)
        _scheduler.Post(
            0, [this] { InterstitialClosed.Raise(); }, this);
    return true;
}

void SimulatedAdMediation::RefreshScreens() {
    // Clamped because the end time can pass before the end task has run.
    if (_fullScreen)
        _fullScreen->secondsLeft = static_cast<float>(std::max(0.0, _fullScreenEndsAt - _scheduler.Now()));
}

}  // namespace mw
