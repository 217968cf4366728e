/*
 * Sells the removal of ads and records the result. A button press starts a store purchase, and the
 * store's answer goes to a callback that closes the panel and writes the bought flags to the
 * preferences. KVNoAdsManager overrides those two callbacks, so a fresh purchase and a restored
 * one take the same path and both pick up its coins, skin and banner handling. OnCreate binds the
 * buttons and hides the canvas, then OnStart fills in prices and restores what the store reports
 * as owned. Store and tween callbacks hold a Ref to the panel, since they can fire after it is
 * gone.
 */
#include "monetisation/purchases/no_ads_manager.h"

#include "framework/game_manager/game_manager.h"
#include "framework/service_access.h"
#include "monetisation/ads/ad_manager_nb.h"
#include "monetisation/purchases/iap_manager.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/analytics.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_group.h"

namespace mw::BaseTemplate {

namespace {
const char* BoolText(bool value) {
    return value ? "True" : "False";
}
}  // namespace

void NoAdsManager::Describe(TypeBuilder<NoAdsManager>& t) {
    t.Field("_canvas", &NoAdsManager::_canvas);
    t.Field("_backgroundButton", &NoAdsManager::_backgroundButton);
    t.Field("_closeButton", &NoAdsManager::_closeButton);
    t.Field("_popTarget", &NoAdsManager::_popTarget);
    t.Field("_noAds", &NoAdsManager::_noAds);
    t.Field("_noAdsButton", &NoAdsManager::_noAdsButton);
    t.Field("_noAdsItem", &NoAdsManager::_noAdsItem);
    t.Field("_noAdsPriceLabel", &NoAdsManager::_noAdsPriceLabel);
    t.Field("_premiumNoAds", &NoAdsManager::_premiumNoAds);
    t.Field("_premiumNoAdsButton", &NoAdsManager::_premiumNoAdsButton);
    t.Field("_noAdsPremiumItem", &NoAdsManager::_noAdsPremiumItem);
    t.Field("_noAdsPremiumPriceLabel", &NoAdsManager::_noAdsPremiumPriceLabel);
    t.Field("_usePremiumOffer", &NoAdsManager::_usePremiumOffer);
    t.Field("_tweenDuration", &NoAdsManager::_tweenDuration).Min(0);
}

// ---- lifecycle ----

void NoAdsManager::OnCreate() {
    // Listeners are added once however often OnCreate runs; a second subscription would make one
    // press start two purchases.
    if (!_bound) {
        _bound = true;
        Ref<NoAdsManager> self(this);
        if (Button* b = _noAdsButton.Get())
            b->OnClick.Subscribe([self] {
                if (self) self->NoAdsButtonCallBack();
            });
        if (Button* b = _premiumNoAdsButton.Get())
            b->OnClick.Subscribe([self] {
                if (self) self->PremiumNoAdsButtonCallBack();
            });
        for (const Ref<Button>& close : {_backgroundButton, _closeButton})
            if (Button* b = close.Get())
                b->OnClick.Subscribe([self] {
                    if (self) self->Close();
                });
    }
    // Alpha 0 and an inactive owner keep the panel hidden until Open turns both round.
    if (UIGroup* canvas = _canvas.Get()) canvas->SetAlpha(0);
    SetUnactive();
    UpdateView();
}

void NoAdsManager::OnStart() {
    if (IAPManager* store = IAPManager::Instance()) {
        // Kept so that OnDestroyed unsubscribes from the store that took the subscription, not
        // from whatever Instance() returns by then.
        _store = Ref<IAPManager>(store);
        Ref<NoAdsManager> self(this);
        _storeInitialized = store->OnIAPInitialized().Subscribe([self](bool succes) {
            if (self) self->UpdatePrices(succes);
        });
    }
    // An answer the store gave before this subscription would not be heard here, so the prices are
    // tried once straight away. An item that has no localized price yet leaves its label alone.
    UpdatePrices(true);
}

void NoAdsManager::OnDestroyed() {
    // The purchase manager outlives every level scene.
    if (IAPManager* store = _store.Get()) store->OnIAPInitialized().Unsubscribe(_storeInitialized);
    _storeInitialized = 0;
    MonoSingleton<NoAdsManager>::OnDestroyed();
}

// ---- the view ----

void NoAdsManager::UpdatePrices(bool succes) {
    if (!succes) return;
    _initialized = true;
    // Until the store has answered the authored placeholder stays.
    if (Label* label = _noAdsPriceLabel.Get(); label && _noAdsItem && !_noAdsItem->LocalizedPrice().empty())
        label->SetText(_noAdsItem->LocalizedPrice());
    if (!_usePremiumOffer) return;
    if (Label* label = _noAdsPremiumPriceLabel.Get();
        label && _noAdsPremiumItem && !_noAdsPremiumItem->LocalizedPrice().empty())
        label->SetText(_noAdsPremiumItem->LocalizedPrice());
}

// With the premium offer on, the layout changes only once "bg_no_ads" is above 0: the standard
// card is hidden and the premium card takes the middle. With it off, the premium card is hidden
// and the standard one is centred. Nothing here shows a hidden card again.
void NoAdsManager::UpdateView() {
    auto centre = [](RectTransform* offer) {
        if (!offer) return;
        // Only x moves, so the authored height stays: a card at (-220, 40) goes to (0, 40).
        offer->SetAnchoredPosition({0, offer->AnchoredPosition().y});
    };
    if (_usePremiumOffer) {
        if (GetEngine().Prefs().GetInt("bg_no_ads", 0) > 0) {
            if (RectTransform* standard = _noAds.Get()) standard->Owner().SetActive(false);
            centre(_premiumNoAds.Get());
        }
    } else {
        if (RectTransform* premium = _premiumNoAds.Get()) premium->Owner().SetActive(false);
        centre(_noAds.Get());
    }
}

void NoAdsManager::Open() {
    UIGroup* canvas = _canvas.Get();
    if (!canvas) return;
    // Reopening during a fade-out must stop that fade before the owner is activated, or Close's
    // tween would pull the alpha down and end in SetUnactive.
    Tween::Kill(canvas);
    canvas->Owner().SetActive(true);
    canvas->SetAlpha(0);
    _opening = true;
    Tween::To<float>(
        canvas, [canvas] { return canvas->Alpha(); }, [canvas](float a) { canvas->SetAlpha(a); }, 1.0f,
        _tweenDuration);
    if (Transform* card = _popTarget.Get()) {
        Tween::Kill(card);
        card->SetLocalScale(glm::vec3(0.82f));
        // The card takes longer than the fade: at the default 0.35 the canvas is opaque after 0.35
        // and the card reaches full size after 0.455.
        Tween::Scale(*card, 1.0f, _tweenDuration * 1.3f).SetEase(Ease::OutCubic);
    }
    // A purchase may have been recorded since the last opening, so the offers are laid out again.
    UpdateView();
}

void NoAdsManager::Close() {
    UIGroup* canvas = _canvas.Get();
    if (!canvas) return;
    Tween::Kill(canvas);
    // Cleared when the fade starts rather than when it ends, so IsOpen is already false while the
    // canvas is still active and fading.
    _opening = false;
    Ref<NoAdsManager> self(this);
    Tween::To<float>(
        canvas, [canvas] { return canvas->Alpha(); }, [canvas](float a) { canvas->SetAlpha(a); }, 0.0f,
        _tweenDuration)
        .OnComplete([self] {
            if (self) self->SetUnactive();
        });
}

bool NoAdsManager::IsOpen() const {
    const UIGroup* canvas = _canvas.Get();
    return canvas && canvas->Owner().ActiveSelf() && _opening;
}

void NoAdsManager::SetUnactive() {
    _opening = false;
    if (UIGroup* canvas = _canvas.Get()) canvas->Owner().SetActive(false);
}

// ---- buying ----

void NoAdsManager::Buy(const AssetRef<IAPItem>& item, void (NoAdsManager::*answer)(bool)) {
    IAPManager* store = IAPManager::Instance();
    // A purchase that cannot start is still answered, with false, so the panel closes just as it
    // does after a refused one.
    if (!store || !item) {
        Log::Error(std::string("NoAdsManager : ") +
                   (store ? "no product set for this offer" : "no purchase manager"));
        (this->*answer)(false);
        return;
    }
    Ref<NoAdsManager> self(this);
    // The answer is a pointer to a virtual method, so calling it through the panel runs the
    // KVNoAdsManager override where there is one.
    store->BuyItem(*item, [self, answer](bool status) {
        if (NoAdsManager* panel = self.Get()) (panel->*answer)(status);
    });
}

void NoAdsManager::NoAdsButtonCallBack() {
    Buy(_noAdsItem, &NoAdsManager::NoAdsCallBack);
}

void NoAdsManager::PremiumNoAdsButtonCallBack() {
    Buy(_noAdsPremiumItem, &NoAdsManager::PremiumNoAdsCallBack);
}

bool NoAdsManager::InLevelScene() const {
    const Scene* scene = GetEngine().ActiveScene();
    // Build index 0 is the entry scene. Having no active scene counts as being in a level, so the
    // purchase events are sent then too.
    return !scene || scene->BuildIndex() != 0;
}

void NoAdsManager::NoAdsCallBack(bool status) {
    Log::Info(std::string("NoAdsManager : NoAdsCallBack ") + BoolText(status));
    Close();
    // A failed purchase only closes the panel; flags from an earlier purchase are left as they
    // were.
    if (!status) return;
    GetEngine().Prefs().SetInt("bg_no_ads", 1);
    if (InLevelScene()) AnalyticsService(GetEngine()).DesignEvent("NoAds:Standard", 1.0f);
}

void NoAdsManager::PremiumNoAdsCallBack(bool status) {
    Log::Info(std::string("NoAdsManager : PremiumNoAdsCallBack ") + BoolText(status));
    Close();
    if (!status) return;
    if (InLevelScene()) AnalyticsService(GetEngine()).DesignEvent("NoAds:Premium", 1.0f);
    PreferenceStore& prefs = GetEngine().Prefs();
    // Premium includes the standard offer, so both flags are set. UpdateView looks at "bg_no_ads"
    // alone and would otherwise miss a premium purchase.
    prefs.SetInt("bg_no_ads", 1);
    prefs.SetInt("bg_no_ads_premium", 1);
}

}  // namespace mw::BaseTemplate

namespace mw {

using namespace BaseTemplate;

void KVNoAdsManager::OnStart() {
    NoAdsManager::OnStart();
    RestoreNoAds();
}

// Replays the purchase callbacks with success for each owned item. Writing the flags again changes
// nothing, and the coins are held back by "NoAdsPremiumApplied".
void KVNoAdsManager::RestoreNoAds() {
    if (_noAdsItem && _noAdsItem->Owned()) NoAdsCallBack(true);
    if (_noAdsPremiumItem && _noAdsPremiumItem->Owned()) {
        PremiumNoAdsCallBack(true);
        // Once the premium offer has been applied, PremiumNoAdsCallBack returns before
        // GrantPremiumSkin, so the store has to be told about the skin again here.
        if (IAPManager* store = IAPManager::Instance()) store->ForceOwnership(kPremiumSkin);
    }
}

void KVNoAdsManager::HideBanner() {
    if (AdManagerNB* ads = AdManagerNB::Instance()) ads->HideBanner();
}

void KVNoAdsManager::NoAdsCallBack(bool status) {
    // Only a purchase takes the banner away; a cancelled one leaves it to the banner rule.
    if (status) HideBanner();
    NoAdsManager::NoAdsCallBack(status);
}

void KVNoAdsManager::PremiumNoAdsCallBack(bool status) {
    NoAdsManager::PremiumNoAdsCallBack(status);
    PreferenceStore& prefs = GetEngine().Prefs();
    // The base call has already closed the panel and stored the flags. What follows is the
    // one-time part: it is skipped on failure and on every later restore.
    if (!status || prefs.GetInt("NoAdsPremiumApplied", 0) != 0) return;
    // The developer's store scene has no game manager; the coins go to the store all the same.
    if (GameManager* gm = GetEngine().FindAny<GameManager>())
        gm->SetCurrency(gm->Currency() + kPremiumCoins);
    else
        prefs.SetInt("Currency", prefs.GetInt("Currency", 0) + kPremiumCoins);
    GrantPremiumSkin();
    // Written after the coins and the skin and flushed with them. If the coins were saved without
    // this mark, the next restore would add another 10,000.
    prefs.SetInt("NoAdsPremiumApplied", 1);
    prefs.Flush();
    HideBanner();
}

void KVNoAdsManager::GrantPremiumSkin() {
    if (IAPManager* store = IAPManager::Instance()) store->ForceOwnership(kPremiumSkin);
    // Kept the way the inventory keeps unlocks and selections, so the skin is the player's whether
    // or not the inventory is in this scene.
    PreferenceStore& prefs = GetEngine().Prefs();
    prefs.SetInt(std::string(kPremiumSkin) + "_unlocked", 1);
    // The skin is selected as well as unlocked, replacing the player's current choice.
    prefs.SetString("ball_selected", kPremiumSkin);
}

// Checked on every physics step, so a banner shown at any time after the purchase is hidden again
// at the next one. Reading the preferences afresh also means that a new purchase needs no extra
// signal.
void KVNoAdsManager::OnPhysicsStep() {
    if (!AdManagerNB::Instance()) return;
    PreferenceStore& prefs = GetEngine().Prefs();
    if (prefs.GetInt("bg_no_ads", 0) > 0 || prefs.GetInt("bg_no_ads_premium", 0) > 0) HideBanner();
}

}  // namespace mw
