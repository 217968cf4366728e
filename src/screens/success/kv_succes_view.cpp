/*
 * Adds a retry by video, a review request and ad-aware continue rules to the configurable success
 * screen. Show binds and fades in the retry button, and OnRetry settles the reward and reloads the
 * scene once the video has paid. OnContinueButton may run twice on one screen: first to open the
 * second panel, then to settle the reward and leave, with an interstitial in between where
 * allowed. The preference "On_Retry" links this screen to the replay: a paid retry sets it to 1,
 * and leaving sets it to 0.
 */
#include "screens/success/kv_succes_view.h"

#include <algorithm>
#include <string>

#include "framework/game_manager/game_manager.h"
#include "framework/roles/ad_roles.h"
#include "framework/roles/meta_panel_roles.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/services.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace mw {

using BaseTemplate::GameManager;

void KVSuccesView::Describe(TypeBuilder<KVSuccesView>& t) {
    t.Field("RetryButton", &KVSuccesView::RetryButton);
    t.Field("RetryRVSprite", &KVSuccesView::RetryRVSprite);
}

// Null when there is no success screen or when it is of another class.
KVSuccesView* KVSuccesView::Instance() {
    return dynamic_cast<KVSuccesView*>(BaseTemplate::SuccessView::Instance());
}

namespace {
Image* RetryImage(const Ref<Button>& button) {
    Button* b = button.Get();
    return b ? b->Owner().GetComponent<Image>() : nullptr;
}
}  // namespace

void KVSuccesView::OnCreate() {
    // Hidden before the base class sets itself up, so the button's image does not show until Show
    // fades it in.
    if (Image* image = RetryImage(RetryButton)) image->SetAlpha(0);
    CustomizableSuccesView::OnCreate();
}

void KVSuccesView::OnStart() {
    CustomizableSuccesView::OnStart();
    GameManager* gm = GameManager::Instance();
    // Without a game manager the level is -1, which matches no entry in the level lists.
    const int level = gm ? gm->CurrentLevel() : -1;
    if (std::find(std::begin(kReviewLevels), std::end(kReviewLevels), level) == std::end(kReviewLevels))
        return;
    Log::Info("KVSuccesView : asking for a review at level " + std::to_string(level));
    IReview& review = GetEngine().GetModule<Services>().Review();
    Ref<KVSuccesView> self(this);
    // A review takes two steps: the request yields a ticket, and the launch uses it. The ticket is
    // held only while the launch runs, and an error in the first step ends the attempt quietly.
    review.RequestReview([self, &review](ReviewTicket ticket, ReviewError error) {
        if (!self || error != ReviewError::None) return;
        self->_playReviewInfo = ticket;
        review.LaunchReview(ticket, [self](ReviewError) {
            if (self) self->_playReviewInfo = {};
        });
    });
}

bool KVSuccesView::RetryShown() const {
    const Button* b = RetryButton.Get();
    return b && b->Owner().ActiveSelf();
}

void KVSuccesView::Show(bool isInstant) {
    Button* retry = RetryButton.Get();
    // Show can run more than once, and a second subscription would ask for two videos on one
    // press.
    if (retry && !_retryBound) {
        _retryBound = true;
        Ref<KVSuccesView> self(this);
        retry->OnClick.Subscribe([self] {
            if (self) self->OnRetry();
        });
    }
    for (Component* c : Owner().GetComponentsInChildren<Component>())
        if (auto* gauge = dynamic_cast<IWorldGauge*>(c)) gauge->Play();
    GameManager* gm = m_GameManager.Get();
    if (retry) {
        // A score of 2 offers the retry and a score of 3 does not; without a game manager there is
        // no offer.
        const bool offer = gm && gm->Score() < 3;
        retry->Owner().SetActive(offer);
        if (Image* image = RetryImage(RetryButton); offer && image) {
            // Back to 0 on each Show, so the fade runs in full: a one-second pause, then 0.4
            // seconds up to opaque.
            image->SetAlpha(0);
            Tween::To<float>(
                image, [image] { return image->Alpha(); }, [image](float a) { image->SetAlpha(a); }, 1.0f,
                0.4f)
                .SetDelay(1.0f);
        }
    }
    CustomizableSuccesView::Show(isInstant);
}

void KVSuccesView::OnRetry() {
    // Counts the press itself, whether or not a video follows.
    GetEngine().GetModule<Services>().Analytics().DesignEvent("Retry", 1.0f);
    IRewardedAds* ads = FindPartner<IRewardedAds>();
    Ref<KVSuccesView> self(this);
    const bool shown = ads && ads->ShowRV(
                                  [self](bool success) {
                                      if (!self || !success) return;
                                      // The flag and the reward are written before the reload,
                                      // because the reload ends this screen. An unfinished video
                                      // changes nothing and leaves the screen open.
                                      self->GetEngine().Prefs().SetInt("On_Retry", 1);
                                      self->SettleReward();
                                      if (GameManager* gm = GameManager::Instance()) gm->ReloadScene(false);
                                  },
                                  "Retry");
    if (!shown) Log::Info("KVSuccesView : no retry video to show");
}

void KVSuccesView::OnContinueButton() {
    // Done before any of the early returns, so even an ignored press stops the timed continue.
    CancelTimedContinue();
    IRewardedAds* rewarded = FindPartner<IRewardedAds>();
    const bool playing = rewarded && rewarded->IsPlayingAd();
    Log::Info(std::string("KV ON CONTINUE BUTTON : ") + (playing ? "True" : "False"));
    if (playing) {
        Log::Info("KV ON CONTINUE BUTTON RETURN !!!");
        return;
    }
    const double now = Time::UnscaledNow();
    // Only accepted presses move the mark. After one at 10.0 s, a press at 10.2 is dropped and one
    // at 10.35 passes. Unscaled time keeps this working while the game clock is slowed or stopped.
    if (now - _lastContinueClick < 0.3) return;
    _lastContinueClick = now;
    if (_showSecondPanel && !secondPanelShown) {
        OpenSecondPanel();
        return;
    }
    SettleReward();
    GameManager* gm = m_GameManager.Get();
    const int level = gm ? gm->CurrentLevel() : -1;
    const bool exempt = std::find(std::begin(kNoInterstitialLevels), std::end(kNoInterstitialLevels),
                                  level) != std::end(kNoInterstitialLevels);
    IInterstitialAds* interstitials = FindPartner<IInterstitialAds>();
    // A missing "Interstitials" preference reads as 0, so the ad is on by default.
    if (!exempt && interstitials && GetEngine().Prefs().GetInt("Interstitials", 0) == 0) {
        Ref<KVSuccesView> self(this);
        if (interstitials->ShowIS(
                [self](bool) {
                    if (self) self->ContinueToNext();
                },
                "EndOfLevels"))
            return;
    }
    ContinueToNext();
}

void KVSuccesView::PrepareToLeave() {
    GetEngine().Prefs().SetInt("On_Retry", 0);
    CustomizableSuccesView::PrepareToLeave();
}

void KVSuccesView::ContinueToNext() {
    GetEngine().Prefs().SetInt("On_Retry", 0);
    Continue();
}

}  // namespace mw
