/*
 * Fills a gauge for the next skin, win by win and video by video, and unlocks the skin when a
 * video takes it past full. Setup picks the skin and adds the win's share; RV_ButtonClicked asks
 * for a video, whose result goes through HandleWinScreenUnlockReward to GetReward_RVSeen. Continue
 * leaves the panel and may lend a skin that is full but not unlocked. Progress lives in the
 * preferences, one ratio per list index, and "CurrentWinscreenObject" holds where the next search
 * starts.
 */
#include "screens/success/win_screen_unlock.h"

#include <algorithm>
#include <cmath>

#include "framework/roles/ad_roles.h"
#include "framework/roles/inventory_roles.h"
#include "framework/service_access.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/analytics.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "screens/success/customizable_succes_view.h"

namespace mw {

namespace {

constexpr const char* kPlacement = "WinScreenUnlock";

void SetShown(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* p = o.Get()) p->SetActive(on);
}

void SetText(const Ref<Label>& l, const std::string& text) {
    if (Label* label = l.Get()) label->SetText(text);
}

void AdEvent(Engine& engine, AdAction action) {
    BaseTemplate::AnalyticsService(engine).AdEvent(action, AdType::RewardedVideo, "NoSet", kPlacement);
}

void ContinueSuccessScreen() {
    // Goes through the virtual handler, so the screen's own continue rules apply to the panel's
    // button too.
    if (auto* screen = BaseTemplate::SuccessView::Instance()) screen->OnContinueButton();
}

}  // namespace

std::string PercentText(float ratio) {
    return std::to_string(static_cast<int>(std::floor(ratio * 100.0f + 1e-3f))) + "%";
}

void WinScreenUnlock::Describe(TypeBuilder<WinScreenUnlock>& t) {
    using W = WinScreenUnlock;
    t.Field("fillIncrementPerLevel", &W::fillIncrementPerLevel).Min(0);
    t.Field("fillIncrementPerRV", &W::fillIncrementPerRV).Min(0);
    t.Field("jauge_fill", &W::jauge_fill);
    t.Field("thumbnail_fill", &W::thumbnail_fill);
    t.Field("thumbnail_bg", &W::thumbnail_bg);
    t.Field("jaugeText", &W::jaugeText);
    t.Field("buttonText", &W::buttonText);
    t.Field("rvGroup", &W::rvGroup);
    t.Field("continueGroup", &W::continueGroup);
    t.Field("fx", &W::fx);
    t.Field("EnjoyThisSkinLabel", &W::EnjoyThisSkinLabel);
    t.Field("rvButton", &W::rvButton);
    t.Field("continueButton", &W::continueButton);
    t.Field("_shownItemIndex", &W::_shownItemIndex);
    t.Field("_currentUnlockRatio", &W::_currentUnlockRatio);
    t.Field("_tasting", &W::_tasting);
}

void WinScreenUnlock::OnCreate() {
    Ref<WinScreenUnlock> self(this);
    if (Button* b = rvButton.Get())
        b->OnClick.Subscribe([self] {
            if (self) self->RV_ButtonClicked();
        });
    if (Button* b = continueButton.Get())
        b->OnClick.Subscribe([self] {
            if (self) self->Continue();
        });
}

// Reads progress as a value from 0 to 1. With 20 per win and 30 per video the highest accepted
// value is about 1.5: a stored 1.2 comes back as 1, while 1.6, a negative or a non-finite number
// counts as 0.
float WinScreenUnlock::StoredRatio(int index) const {
    PreferenceStore& prefs = GetEngine().Prefs();
    const std::string key = RatioKey(index);
    if (!prefs.HasKey(key)) return 0;
    const float stored = prefs.GetFloat(key, 0);
    // A full gauge can be passed by at most one win and one video before it is unlocked.
    const float most = 1.0f + static_cast<float>(fillIncrementPerLevel + fillIncrementPerRV) / 100.0f + 1e-3f;
    if (!std::isfinite(stored) || stored < 0 || stored > most) {
        Log::Warning("WinScreenUnlock : the stored progress " + key + " = " + std::to_string(stored) +
                     " is out of range; it counts as 0");
        return 0;
    }
    return std::min(stored, 1.0f);
}

void WinScreenUnlock::StoreRatio(int index, float ratio) {
    GetEngine().Prefs().SetFloat(RatioKey(index), ratio);
}

// Finds the first skin from the stored start that is still locked. A full gauge does not rule a
// skin out, since the ratio is capped at 1 and the skin may still wait for its video.
int WinScreenUnlock::GetNextObjectIndex() {
    IInventory* inventory = FindPartner<IInventory>();
    if (!inventory) return -1;
    const auto& list = inventory->WinscreenUnlockableObjects();
    const int count = static_cast<int>(list.size());
    // A negative stored index would read before the list, so the search starts at 0 at the
    // earliest.
    const int from = std::max(0, GetEngine().Prefs().GetInt("CurrentWinscreenObject", 0));
    // The last skin of the list is never offered.
    for (int i = from; i <= count - 2; ++i) {
        const AssetRef<ItemObject>& item = list[static_cast<std::size_t>(i)];
        if (item && !inventory->ItemIsUnlocked(*item) && StoredRatio(i) <= 1.00001f) return i;
    }
    return -1;
}

void WinScreenUnlock::TweenFills(float from, float to, float duration) {
    for (const Ref<Image>* ref : {&jauge_fill, &thumbnail_fill}) {
        Image* image = ref->Get();
        if (!image) continue;
        // The earlier tween must go first, or both would write the fill of the same image in each
        // frame.
        Tween::Kill(image);
        image->SetFillAmount(from);
        Tween::To<float>(
            image, [image] { return image->FillAmount(); }, [image](float f) { image->SetFillAmount(f); }, to,
            duration)
            .SetEase(Ease::OutCubic)
            .SetUnscaled();
    }
}

// Each call adds one win's share to the stored ratio, so a second call for the same win would
// count it twice.
void WinScreenUnlock::Setup() {
    SetShown(fx, false);
    SetShown(rvGroup, true);
    SetShown(continueGroup, false);
    if (Label* l = EnjoyThisSkinLabel.Get()) l->Owner().SetActive(false);
    _tasting = false;
    _shownItemIndex = GetNextObjectIndex();

    auto* tasting = FindPartner<ISkinTasting>();
    const int tasted = tasting ? tasting->TastingOnGaugeSetup() : -1;
    if (tasted >= 0) {
        // A skin on loan takes the place of the next one in the list, so the gauge belongs to the
        // skin the player is trying.
        _shownItemIndex = tasted;
        if (Label* l = EnjoyThisSkinLabel.Get()) l->Owner().SetActive(true);
    }
    IInventory* inventory = FindPartner<IInventory>();
    const auto* list = inventory ? &inventory->WinscreenUnlockableObjects() : nullptr;
    // Without a usable list entry there is nothing to show. The index is set to -1, which makes
    // the reward and continue steps leave the preferences alone.
    if (_shownItemIndex < 0 || !list || _shownItemIndex >= static_cast<int>(list->size()) ||
        !(*list)[static_cast<std::size_t>(_shownItemIndex)]) {
        _shownItemIndex = -1;
        ContinueSuccessScreen();
        return;
    }
    _setUp = true;
    _shownItem = (*list)[static_cast<std::size_t>(_shownItemIndex)];
    // The stored part is capped at 1 but the sum is not: 0.9 plus 20 percent stores 1.1, and the
    // next read gives 1.
    const float p = StoredRatio(_shownItemIndex) + static_cast<float>(fillIncrementPerLevel) / 100.0f;
    StoreRatio(_shownItemIndex, p);
    _currentUnlockRatio = p;

    for (const Ref<Image>* ref : {&thumbnail_fill, &thumbnail_bg})
        if (Image* image = ref->Get()) image->SetSprite(_shownItem->thumbnail);
    if (p < 1) {
        TweenFills(0, p, 0.8f);
        SetText(jaugeText, PercentText(p));
        SetText(buttonText, "+ " + std::to_string(fillIncrementPerRV) + "%");
    } else {
        // A win can fill the gauge but does not unlock the skin; the video button stays and now
        // offers the unlock, or the keeping of a lent skin.
        TweenFills(0, 1, 0.8f);
        SetText(jaugeText, "100%");
        SetText(buttonText, "Unlock");
        if (tasted >= 0) {
            _tasting = true;
            SetText(buttonText, "Keep it");
        }
    }
    GetEngine().GetModule<Audio>().Play("star", 0.7f);
}

// Tells whether one more video would fill the gauge, judged from the stored ratio at the time of
// the call: with 30 per video, 0.75 does and 0.5 does not.
bool WinScreenUnlock::ReachesFullWithVideo() const {
    return StoredRatio(_shownItemIndex) + static_cast<float>(fillIncrementPerRV) / 100.0f >= 1.0f;
}

void WinScreenUnlock::RV_ButtonClicked() {
    // A press before Setup has found a skin has nothing to reward.
    if (!Owner().ActiveInHierarchy() || !_setUp) return;
    Engine& engine = GetEngine();
    AdEvent(engine, AdAction::Request);
    const char* placement = ReachesFullWithVideo()
                                ? (_tasting ? "WinScreenTastedUnlockReward" : "WinScreenUnlockReward")
                                : "WinScreenUnlockRewardProgression";
    IRewardedAds* ads = FindPartner<IRewardedAds>();
    Ref<WinScreenUnlock> self(this);
    const bool shown = ads && ads->ShowRV(
                                  [self](bool success) {
                                      if (self) self->HandleWinScreenUnlockReward(success);
                                  },
                                  placement);
    if (!shown) Log::Info("WinScreenUnlock : no video to show");
}

void WinScreenUnlock::HandleWinScreenUnlockReward(bool success) {
    Engine& engine = GetEngine();
    if (!success) {
        AdEvent(engine, AdAction::FailedShow);
        return;
    }
    // The name must be chosen before the reward is added. From 0.5 with 30 per video this is
    // progression; after the reward the stored 0.8 would already answer as an unlock.
    const std::string name =
        ReachesFullWithVideo() ? "WinScreenUnlockReward:" : "WinScreenUnlockRewardProgression:";
    BaseTemplate::AnalyticsService(engine).DesignEvent(
        name + (_shownItem ? _shownItem->label : std::string()), 1.0f);
    GetReward_RVSeen();
    AdEvent(engine, AdAction::RewardReceived);
}

void WinScreenUnlock::GetReward_RVSeen() {
    if (_shownItemIndex < 0 || !_shownItem) return;
    // One video per panel: the offer makes way for the continue button as soon as the reward is
    // in.
    SetShown(rvGroup, false);
    SetShown(continueGroup, true);
    const float a = StoredRatio(_shownItemIndex);
    const float e = a + static_cast<float>(fillIncrementPerRV) / 100.0f;
    StoreRatio(_shownItemIndex, e);
    // The gauge image stops at full even when the stored sum goes beyond it.
    TweenFills(a, std::min(e, 1.0f), 0.7f);
    Engine& engine = GetEngine();
    if (e <= 1.0001f) {
        SetText(jaugeText, PercentText(e));
        engine.GetModule<Audio>().Play("star", 0.8f);
        return;
    }
    SetText(jaugeText, "100%");
    if (IInventory* inventory = FindPartner<IInventory>()) {
        inventory->UnlockItem(*_shownItem);
        inventory->SelectItem(*_shownItem, false);
    }
    // The next search starts behind this skin.
    engine.Prefs().SetInt("CurrentWinscreenObject", _shownItemIndex + 1);
    if (SceneObject* effect = fx.Get()) {
        effect->SetActive(true);
        Transform& t = effect->GetTransform();
        t.SetLocalScale(glm::vec3(0.4f));
        Tween::Scale(t, glm::vec3(1), 0.5f).SetEase(Ease::OutBounce).SetUnscaled();
    }
    // Tells the tasting side that the skin is now owned, so the loan ends as a purchase would,
    // with nothing to give back here.
    if (auto* tasting = FindPartner<ISkinTasting>()) tasting->TastingKept();
    _tasting = false;
    engine.GetModule<Audio>().Play("win");
}

void WinScreenUnlock::Continue() {
    ContinueSuccessScreen();
    // This ratio is the one from Setup and is not raised by a video. A skin at 0.8 that a video
    // took to 1.1 was already handled in GetReward_RVSeen and stops here.
    if (_shownItemIndex < 0 || _currentUnlockRatio < 1) return;
    // A skin the video just unlocked is the player's: it is not lent on top of that.
    IInventory* inventory = FindPartner<IInventory>();
    const bool owned = inventory && _shownItem && inventory->ItemIsUnlocked(*_shownItem);
    auto* tasting = FindPartner<ISkinTasting>();
    // Skipped only for an owned skin with no tasting running; if one is running, it is still told
    // about the continue.
    if (tasting && !(owned && tasting->TastingIndex() < 0)) tasting->TastingOnContinue(_shownItemIndex);
    // A full skin is left behind even if it was not unlocked: after index 2 the next search starts
    // at 3.
    GetEngine().Prefs().SetInt("CurrentWinscreenObject", _shownItemIndex + 1);
}

}  // namespace mw
