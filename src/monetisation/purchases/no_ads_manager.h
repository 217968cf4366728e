#pragma once
// NoAdsManager: the panel that sells the removal of advertisements, in a standard and a premium
// offer, and records what the player bought ("bg_no_ads", "bg_no_ads_premium"). KVNoAdsManager adds
// what the offers do in this game: the banner goes, and the premium offer gives 10,000 coins and
// the premium marble skin once.
//
// One panel per scene that offers it (the level frame's canvas); the main menu's No-Ads button
// opens it through INoAdsPanel. Main thread.
#include "framework/roles/purchases_roles.h"
#include "framework/state/mono_singleton.h"
#include "monetisation/purchases/iap_item.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"

namespace mw {
class Button;
class Label;
class RectTransform;
class Transform;
class UIGroup;
}  // namespace mw

namespace mw::BaseTemplate {

class IAPManager;

class NoAdsManager : public MonoSingleton<NoAdsManager>, public INoAdsPanel {
    MW_COMPONENT(NoAdsManager, MonoSingleton<NoAdsManager>)

  public:
    static void Describe(TypeBuilder<NoAdsManager>& t);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroyed() override;

    virtual void NoAdsCallBack(bool status);
    virtual void PremiumNoAdsCallBack(bool status);
    void UpdateView();
    void UpdatePrices(bool succes);
    void NoAdsButtonCallBack();
    void PremiumNoAdsButtonCallBack();
    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    void RestoreNoAds() override {}
    void SetUnactive();
    bool UsePremiumOffer() const override { return _usePremiumOffer; }
    bool Initialized() const { return _initialized; }

    // Designer values.
    Ref<UIGroup> _canvas;
    Ref<Button> _backgroundButton;
    // A close cross on the panel, and the card that pops in when it opens (both optional).
    Ref<Button> _closeButton;
    Ref<Transform> _popTarget;
    Ref<RectTransform> _noAds;
    Ref<Button> _noAdsButton;
    AssetRef<IAPItem> _noAdsItem;
    Ref<Label> _noAdsPriceLabel;
    Ref<RectTransform> _premiumNoAds;
    Ref<Button> _premiumNoAdsButton;
    AssetRef<IAPItem> _noAdsPremiumItem;
    Ref<Label> _noAdsPremiumPriceLabel;
    bool _usePremiumOffer = true;
    float _tweenDuration = 0.35f;

  protected:
    // Outside the entry scene (whose panel is a developer's).
    bool InLevelScene() const;
    void Buy(const AssetRef<IAPItem>& item, void (NoAdsManager::*answer)(bool));

  private:
    bool _initialized = false;
    bool _bound = false;
    bool _opening = false;
    Ref<IAPManager> _store;
    SubscriptionId _storeInitialized = 0;
};

}  // namespace mw::BaseTemplate

namespace mw {

class KVNoAdsManager : public BaseTemplate::NoAdsManager {
    MW_COMPONENT(KVNoAdsManager, BaseTemplate::NoAdsManager)

  public:
    static void Describe(TypeBuilder<KVNoAdsManager>&) {}
    // The label of the skin the premium offer gives; the inventory keeps "<label>_unlocked".
    static constexpr const char* kPremiumSkin = "ball_epic_premium";
    static constexpr int kPremiumCoins = 10000;

    void OnStart() override;
    void OnPhysicsStep() override;
    void NoAdsCallBack(bool status) override;
    void PremiumNoAdsCallBack(bool status) override;
    // Re-applies the offers the store says the player owns.
    void RestoreNoAds() override;

  private:
    void GrantPremiumSkin();
    void HideBanner();
};

}  // namespace mw
