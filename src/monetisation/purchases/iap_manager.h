#pragma once
// IAPManager: the game's door to the store. It declares the products of its records (IAPItem) to
// the purchasing service, fills each record with the store's answer, buys on request and restores
// earlier purchases, with a spinner over the screen while the store works. KVIAPManager adds the
// attribution and revenue events of each purchase.
//
// A purchase is granted once: the manager keeps the transactions it has granted in the preference
// store (flushed before the store is told the purchase is finished), so a purchase the store hands
// over again after a crash is finished without being granted twice.
//
// Lives in the entry scene and is kept across loads; a later copy destroys its own object. Callers
// reach it as IAPManager::Instance() or through IPurchases (framework/roles/purchases_roles.h).
// Main thread.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "framework/roles/purchases_roles.h"
#include "framework/state/mono_singleton.h"
#include "monetisation/purchases/iap_item.h"
#include "platform/core/asset_database.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/services/purchasing.h"

namespace mw {
class Transform;
class UIGroup;
}  // namespace mw

namespace mw::BaseTemplate {

class IAPManager : public MonoSingleton<IAPManager>, public IPurchaseListener, public IPurchases {
    MW_COMPONENT(IAPManager, MonoSingleton<IAPManager>)

  public:
    static void Describe(TypeBuilder<IAPManager>& t);
    static constexpr float _fadeDuration = 0.22f;
    // Preference key of the granted transactions (a JSON array of ids, newest last).
    static constexpr const char* kGrantedKey = "IAP_granted_transactions";
    static constexpr std::size_t kGrantedKept = 64;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroyed() override;

    virtual void BuyItem(IAPItem& item, PurchaseCallback callback);
    void BuyItem(std::string_view itemName, PurchaseCallback callback) override;
    void RestorePurchases(RestoreCallback callback) override;
    bool IsInitialized() const override { return _store != nullptr; }
    std::optional<ProductInfo> GetProduct(std::string_view itemName) const override;
    bool ForceOwnership(std::string_view itemName) override;

    // IPurchaseListener.
    void OnInitialized() override;
    void OnInitializeFailed(InitializationFailureReason reason) override;
    PurchaseProcessingResult ProcessPurchase(const mw::Product& product) override;
    void OnPurchaseFailed(const mw::Product& product, PurchaseFailureReason reason) override;

    // The first record whose AndroidID is the product's store identifier / whose ItemName is
    // `itemName`; nullptr when none.
    IAPItem* GetItem(const mw::Product& product) const;
    IAPItem* GetItem(std::string_view itemName) const;
    const std::vector<AssetRef<IAPItem>>& Items() const { return _items; }
    bool OnPurchase() const { return _onPurchase; }

    Event<bool>& OnIAPInitialized() { return _onIAPInitialized; }
    Event<IAPItem&>& OnPurchaseSucceedEvent() { return _onPurchaseSucceedEvent; }
    // Carries nullptr when the failed product matches no record.
    Event<IAPItem*>& OnPurchaseFailedEvent() { return _onPurchaseFailedEvent; }

    // Designer values.
    std::vector<AssetRef<IAPItem>> _items;
    Ref<UIGroup> _spinnerCanvas;
    // Turns while the spinner shows (optional).
    Ref<Transform> _spinnerIcon;

  protected:
    // The store handed over a purchase: finds its records, grants them through GrantItem, answers
    // the buyer's callback and finishes the purchase. `who` names the class in the log line.
    PurchaseProcessingResult DeliverPurchase(const mw::Product& product, const char* who);
    // What a purchased record gets: the base marks it owned.
    virtual void GrantItem(IAPItem& item) { item.SetOwned(true); }

    void InitializePurchasing();
    bool InitializeItemScriptable(const mw::Product& product);
    void ShowSpinner();
    void HideSpinner();
    void SetUnactive();

  private:
    void ReportItemsWithoutProduct();
    bool WasGranted(const std::string& transaction) const;
    void RememberGranted(const std::string& transaction);

    IPurchasing* _store = nullptr;  // the store controller, once initialised
    IPurchasing* _listeningTo = nullptr;
    bool _duplicate = false;
    bool _onPurchase = false;
    std::string _purchasingId;  // the game's identifier of the purchase in progress
    PurchaseCallback _purchaseCallback;
    Event<bool> _onIAPInitialized;
    Event<IAPItem&> _onPurchaseSucceedEvent;
    Event<IAPItem*> _onPurchaseFailedEvent;
};

}  // namespace mw::BaseTemplate

namespace mw {

class KVIAPManager : public BaseTemplate::IAPManager {
    MW_COMPONENT(KVIAPManager, BaseTemplate::IAPManager)

  public:
    static void Describe(TypeBuilder<KVIAPManager>&) {}

    PurchaseProcessingResult ProcessPurchase(const Product& product) override;
    // The attribution service's purchase event and the analytics business event (in cents).
    void LaunchIAPEvents(BaseTemplate::IAPItem& item);

  protected:
    // Ownership then comes from the store's receipt (next start or restore), a forced ownership or
    // the buyer's own record.
    void GrantItem(BaseTemplate::IAPItem& item) override { LaunchIAPEvents(item); }
};

}  // namespace mw
