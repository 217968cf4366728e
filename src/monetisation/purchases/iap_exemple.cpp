/*
 * Wires four test buttons to the store and the No-Ads panel and logs the outcome. Purchases are
 * started without a callback, so their results come back through the store's two purchase events,
 * subscribed in OnStart and released in OnDestroyed.
 */
#include "monetisation/purchases/iap_exemple.h"

#include "monetisation/purchases/iap_manager.h"
#include "monetisation/purchases/no_ads_manager.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"

namespace mw::BaseTemplate {

void IAPExemple::Describe(TypeBuilder<IAPExemple>& t) {
    t.Field("NonConsumableButton", &IAPExemple::NonConsumableButton);
    t.Field("ConsumableButton", &IAPExemple::ConsumableButton);
    t.Field("NoAdsButton", &IAPExemple::NoAdsButton);
    t.Field("RestoreIAPButton", &IAPExemple::RestoreIAPButton);
}

void IAPExemple::OnStart() {
    // A button left unassigned is skipped, so the others still work.
    auto bind = [](const Ref<Button>& button, std::function<void()> fn) {
        if (Button* b = button.Get()) b->OnClick.Subscribe(std::move(fn));
    };
    bind(NonConsumableButton, [] {
        Log::Info("TEST : NonConsumableButtonCallback ");
        if (IAPManager* store = IAPManager::Instance()) store->BuyItem("iap_test_nonconsumable", nullptr);
    });
    bind(ConsumableButton, [] {
        Log::Info("TEST : ConsumableButtonCallback");
        if (IAPManager* store = IAPManager::Instance()) store->BuyItem("iap_test_consumable", nullptr);
    });
    bind(NoAdsButton, [] {
        if (NoAdsManager* panel = NoAdsManager::Instance()) panel->Open();
    });
    bind(RestoreIAPButton, [] {
        Log::Info("TEST : RestoreIAPButtonCallback");
        if (IAPManager* store = IAPManager::Instance())
            store->RestorePurchases(
                [](bool result) { Log::Info(std::string("Restore : ") + (result ? "True" : "False")); });
    });

    // Buttons are bound before this exit and look the store up on each press, so they don't depend
    // on it being present now.
    IAPManager* store = IAPManager::Instance();
    if (!store) return;
    _store = Ref<IAPManager>(store);
    _bought = store->OnPurchaseSucceedEvent().Subscribe(
        [](IAPItem& item) { Log::Info("TEST : bought " + item.ItemName); });
    // The item is null when the failed product matches no record.
    _notBought = store->OnPurchaseFailedEvent().Subscribe(
        [](IAPItem* item) { Log::Info("TEST : NOT bought " + (item ? item->ItemName : std::string())); });
}

// The store is kept across loads and can outlive this screen, so its handlers must be removed
// here.
void IAPExemple::OnDestroyed() {
    if (IAPManager* store = _store.Get()) {
        store->OnPurchaseSucceedEvent().Unsubscribe(_bought);
        store->OnPurchaseFailedEvent().Unsubscribe(_notBought);
    }
}

}  // namespace mw::BaseTemplate
