/*
 * Carries purchases between the game's product records and the purchasing service. OnStart
 * declares the records; the service's answer sets `_store`, which opens buying and restoring, and
 * fills the records. BuyItem notes the purchase in `_onPurchase`, `_purchasingId` and
 * `_purchaseCallback`, and either DeliverPurchase or OnPurchaseFailed clears them again. Purchases
 * can also arrive unasked, so delivery checks those fields before it answers a buyer. KVIAPManager
 * reuses the whole path and changes only what a grant does.
 */
#include "monetisation/purchases/iap_manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "framework/service_access.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/analytics.h"
#include "platform/services/services.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_group.h"

namespace mw::BaseTemplate {

namespace {
const char* BoolText(bool value) {
    return value ? "True" : "False";
}
}  // namespace

void IAPManager::Describe(TypeBuilder<IAPManager>& t) {
    t.Field("_items", &IAPManager::_items);
    t.Field("_spinnerCanvas", &IAPManager::_spinnerCanvas);
    t.Field("_spinnerIcon", &IAPManager::_spinnerIcon);
}

// ---- lifecycle ----

void IAPManager::OnCreate() {
    // Starts transparent, so that the first ShowSpinner fades in from 0.
    if (UIGroup* spinner = _spinnerCanvas.Get()) spinner->SetAlpha(0);
    SetUnactive();
    if (Instance() == this) {
        GetEngine().KeepAcrossLoads(Owner());
        return;
    }
    // Makes OnStart and OnDestroyed of this copy leave the purchasing service alone, so that only
    // the surviving instance is ever its listener.
    _duplicate = true;
    if (BuildFlavour::IsEditor()) Log::Error("IAPManager :  a second instance is being created.");
    GetEngine().Destroy(Owner());
}

void IAPManager::OnStart() {
    if (_duplicate) return;
    if (!_store) InitializePurchasing();
}

void IAPManager::OnDestroyed() {
    // The remembered pointer is compared with the engine's present service before use, so
    // RemoveListener is called only on the service this manager registered with.
    if (!_duplicate && _listeningTo && _listeningTo == &GetEngine().GetModule<Services>().Purchasing())
        _listeningTo->RemoveListener(*this);
    _listeningTo = nullptr;
    _store = nullptr;
    MonoSingleton<IAPManager>::OnDestroyed();
}

void IAPManager::InitializePurchasing() {
    // `_listeningTo` is set as soon as a request goes out, so a second call while the answer is
    // pending does nothing.
    if (_store || _listeningTo) return;
    std::vector<ProductDefinition> products;
    for (const AssetRef<IAPItem>& item : _items) {
        if (!item) continue;
        ProductDefinition d;
        // The product's id is the game's own name for it, which is why BuyItem can pass an
        // ItemName to FindProduct and InitiatePurchase.
        d.id = item->ItemName;
        d.type = item->ProductType;
        d.storeIds[kAppleAppStore] = item->AppleID;
        d.storeIds[kGooglePlayStore] = item->AndroidID;
        products.push_back(std::move(d));
    }
    // Set before Initialize, because OnInitialized copies it into `_store` and may be called from
    // inside that call.
    _listeningTo = &GetEngine().GetModule<Services>().Purchasing();
    _listeningTo->Initialize(std::move(products), *this);
}

// ---- the store's answers ----

void IAPManager::OnInitialized() {
    Log::Info("IAPManager : OnInitialized");
    // IsInitialized() tests this pointer. It is set and the records are filled before the event
    // goes out, so listeners can already read prices and start a purchase.
    _store = _listeningTo;
    ReportItemsWithoutProduct();
    _onIAPInitialized.Raise(true);
}

// `_store` stays null, so BuyItem and RestorePurchases go on answering their callbacks with false.
void IAPManager::OnInitializeFailed(InitializationFailureReason reason) {
    Log::Error(std::string("IAPManager : OnInitializeFailed ") + ToString(reason));
    _onIAPInitialized.Raise(false);
}

// Does more than report: it copies each store product into its record and logs the products that
// have none. It runs at initialisation and again after a successful restore, when receipts may
// have changed.
void IAPManager::ReportItemsWithoutProduct() {
    if (!_store) return;
    for (const mw::Product& product : _store->Products()) {
        if (!InitializeItemScriptable(product))
            Log::Error("IAPManager : no IAPItem found for product : " + product.metadata.localizedTitle +
                       ",  product.definition.storeSpecificId : " + product.storeSpecificId);
    }
}

// Fills the first record that carries the product's identifier for either store; returns false
// when there is none.
bool IAPManager::InitializeItemScriptable(const mw::Product& product) {
    auto it = std::find_if(_items.begin(), _items.end(), [&](const AssetRef<IAPItem>& item) {
        return item &&
               (item->AndroidID == product.storeSpecificId || item->AppleID == product.storeSpecificId);
    });
    if (it == _items.end()) return false;
    IAPItem& item = **it;
    Log::Info("IAPManager InitializeItemScriptable : " + item.ItemName +
              ", hasReceipt : " + BoolText(product.hasReceipt) +
              ",availableToPurchase : " + BoolText(product.availableToPurchase));
    item.Product = product;
    // A receipt is what makes the record owned, so this call also resets ownership to what the
    // store currently reports.
    item.Initialize(product.metadata.localizedTitle, product.metadata.localizedPriceString,
                    product.hasReceipt);
    return true;
}

PurchaseProcessingResult IAPManager::ProcessPurchase(const mw::Product& product) {
    return DeliverPurchase(product, "IAPManager");
}

// Handles a purchase in a fixed order: decide whether a buyer is waiting, grant unless the
// transaction is already recorded, record it, release the buyer, then flush. Recording after the
// grant and before the flush puts both on disk together.
PurchaseProcessingResult IAPManager::DeliverPurchase(const mw::Product& product, const char* who) {
    Log::Info(std::string(who) + " : ProcessPurchase");
    // Only the purchase the buyer is waiting for answers the buyer: an older one handed over again
    // (after a crash) must not pay for what is being bought now.
    const bool awaited = _onPurchase && product.id == _purchasingId;
    // A purchase without a transaction id can't be recognised again, so it goes to the granting
    // branch.
    if (!product.transactionId.empty() && WasGranted(product.transactionId)) {
        Log::Warning(std::string(who) + " : purchase " + product.transactionId + " of " + product.id +
                     " was already granted; finishing it again");
    } else {
        bool matched = false;
        // There is no early exit: every record sharing this identifier is granted.
        for (const AssetRef<IAPItem>& ref : _items) {
            if (!ref || ref->AndroidID != product.storeSpecificId) continue;
            IAPItem& item = *ref;
            matched = true;
            Log::Info("IAPManager : purchased : " + item.AndroidID);
            // Listeners run before GrantItem, so they must not expect the item to be marked owned
            // yet.
            _onPurchaseSucceedEvent.Raise(item);
            GrantItem(item);
            if (awaited && _purchaseCallback) {
                // Moved out and cleared first, so that a second matching record can't answer the
                // buyer twice.
                PurchaseCallback callback = std::move(_purchaseCallback);
                _purchaseCallback = nullptr;
                callback(true);
            }
        }
        if (!matched)
            Log::Error(std::string(who) +
                       " : no IAPItem found for the purchased product : " + product.storeSpecificId);
        if (!product.transactionId.empty()) RememberGranted(product.transactionId);
    }
    // Also reached for an already granted transaction, so a waiting buyer is never left behind the
    // spinner.
    if (awaited) {
        _onPurchase = false;
        _purchasingId.clear();
        _purchaseCallback = nullptr;
        HideSpinner();
    }
    // What the purchase granted is on disk before the store forgets the purchase.
    GetEngine().Prefs().Flush();
    return PurchaseProcessingResult::Complete;
}

// Clears the purchase state before telling anyone, so that the callback can start another purchase
// straight away.
void IAPManager::OnPurchaseFailed(const mw::Product& product, PurchaseFailureReason reason) {
    Log::Error(std::string("IAPManager : OnPurchaseFailed ") + ToString(reason));
    HideSpinner();
    _onPurchase = false;
    _purchasingId.clear();
    // GetItem gives nullptr for a product without a record, and listeners have to allow for it.
    _onPurchaseFailedEvent.Raise(GetItem(product));
    if (_purchaseCallback) {
        PurchaseCallback callback = std::move(_purchaseCallback);
        _purchaseCallback = nullptr;
        callback(false);
    }
}

// Missing or unreadable text counts as "not granted". Parsing is told not to throw, and yields a
// value that isn't an array when the text is broken.
bool IAPManager::WasGranted(const std::string& transaction) const {
    const std::string text = GetEngine().Prefs().GetString(kGrantedKey, "");
    if (text.empty()) return false;
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) return false;
    return std::any_of(list.begin(), list.end(), [&](const nlohmann::json& id) {
        return id.is_string() && id.get<std::string>() == transaction;
    });
}

void IAPManager::RememberGranted(const std::string& transaction) {
    PreferenceStore& prefs = GetEngine().Prefs();
    const std::string text = prefs.GetString(kGrantedKey, "");
    nlohmann::json list =
        text.empty() ? nlohmann::json::array() : nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) {
        Log::Error(std::string("IAPManager : the stored ") + kGrantedKey +
                   " was unreadable; starting a new list");
        list = nlohmann::json::array();
    }
    // Appended at the end and trimmed from the front, so the oldest ids go first: with 64 stored,
    // the new one makes 65 and the loop drops one. An id that has dropped out is no longer
    // recognised by WasGranted.
    list.push_back(transaction);
    while (list.size() > kGrantedKept) list.erase(list.begin());
    prefs.SetString(kGrantedKey, list.dump());
}

// ---- buying and restoring ----

void IAPManager::BuyItem(IAPItem& item, PurchaseCallback callback) {
    BuyItem(item.ItemName, std::move(callback));
}

void IAPManager::BuyItem(std::string_view itemName, PurchaseCallback callback) {
    // One purchase at a time: leaving before the assignment below protects the callback of the
    // purchase in progress.
    if (_onPurchase) {
        Log::Info("IAPManager : already on purchase.");
        return;
    }
    _purchaseCallback = std::move(callback);
    Log::Info("IAPManager : purchasing 1 : " + std::string(itemName));
    const IAPItem* item = GetItem(itemName);
    // Stays empty when no record has this name, which the check below treats as a refusal.
    const std::string id = item ? item->ItemName : std::string();
    Log::Info("IAPManager : purchasing 2 : " + id);

    // Empties the field before calling, so that a callback which starts another purchase can store
    // its own without it being wiped afterwards.
    auto refuse = [this] {
        PurchaseCallback refused = std::move(_purchaseCallback);
        _purchaseCallback = nullptr;
        if (refused) refused(false);
    };
    if (!IsInitialized() || id.empty()) {
        refuse();
        Log::Info("BuyProductID FAIL. Not initialized . " + id);
        return;
    }
    const mw::Product* product = _store->FindProduct(id);
    if (product && product->availableToPurchase) {
        Log::Info("Purchasing product asychronously: '" + product->id + "'");
        // State and spinner are set before the store is called: should it answer inside
        // InitiatePurchase, DeliverPurchase must already find the matching id to treat the
        // purchase as awaited.
        _onPurchase = true;
        _purchasingId = id;
        ShowSpinner();
        _store->InitiatePurchase(id);
        return;
    }
    refuse();
    Log::Info(
        "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
}

void IAPManager::RestorePurchases(RestoreCallback callback) {
    if (!_store) {
        Log::Error("IAPManager : unable to restore IAPs.");
        if (callback) callback(false);
        return;
    }
    ShowSpinner();
    // The answer may come after the manager is gone; the lambda then returns without calling the
    // callback.
    Ref<IAPManager> self(this);
    _store->RestoreTransactions([self, callback = std::move(callback)](bool ok) {
        if (!self) return;
        bool success = ok;
        if (ok) {
            // Refreshes ownership from the receipts before the callback runs, so the caller can
            // read the restored state there.
            self->ReportItemsWithoutProduct();
        } else {
            Log::Error("IAPManager : unable to restore IAPs.");
        }
        self->HideSpinner();
        if (callback) callback(success);
    });
}

// ---- look-ups ----

IAPItem* IAPManager::GetItem(const mw::Product& product) const {
    for (const AssetRef<IAPItem>& item : _items)
        if (item && item->AndroidID == product.storeSpecificId) return item.get();
    return nullptr;
}

IAPItem* IAPManager::GetItem(std::string_view itemName) const {
    for (const AssetRef<IAPItem>& item : _items)
        if (item && item->ItemName == itemName) return item.get();
    return nullptr;
}

// Returns a copy of the record's present state; price and title are empty until the store has
// filled the record.
std::optional<ProductInfo> IAPManager::GetProduct(std::string_view itemName) const {
    const IAPItem* item = GetItem(itemName);
    if (!item) return std::nullopt;
    return ProductInfo{item->ItemName, item->LocalizedPrice(), item->StoreTitle(), item->Owned(),
                       item->Initialized()};
}

// Works before the store has answered, and a later Initialize doesn't undo it, because the forced
// flag is kept apart from the store's.
bool IAPManager::ForceOwnership(std::string_view itemName) {
    IAPItem* item = GetItem(itemName);
    if (!item) return false;
    item->ForceOwnership();
    return true;
}

// ---- spinner ----

void IAPManager::ShowSpinner() {
    UIGroup* spinner = _spinnerCanvas.Get();
    if (!spinner) return;
    // Ends a fade still running, so that two tweens don't drive the same alpha. The new one starts
    // from the current value, which avoids a jump when a hide is interrupted.
    Tween::Kill(spinner);
    spinner->Owner().SetActive(true);
    Tween::To<float>(
        spinner, [spinner] { return spinner->Alpha(); }, [spinner](float a) { spinner->SetAlpha(a); }, 1.0f,
        _fadeDuration)
        .SetUnscaled();
    // The rotation loops without end, so it is started only if none is running; a repeated show
    // would otherwise stack a second one.
    if (Transform* icon = _spinnerIcon.Get(); icon && !Tween::IsTweening(icon))
        Tween::LocalRotate(*icon, glm::vec3(0, 0, -360), 0.9f)
            .SetRelative()
            .SetEase(Ease::Linear)
            .SetLoops(-1)
            .SetUnscaled();
}

// The object stays active during the fade and is switched off on completion, through a reference
// that is tested in case the manager has gone by then.
void IAPManager::HideSpinner() {
    UIGroup* spinner = _spinnerCanvas.Get();
    if (!spinner) return;
    Tween::Kill(spinner);
    Ref<IAPManager> self(this);
    Tween::To<float>(
        spinner, [spinner] { return spinner->Alpha(); }, [spinner](float a) { spinner->SetAlpha(a); }, 0.0f,
        _fadeDuration)
        .SetUnscaled()
        .OnComplete([self] {
            if (self) self->SetUnactive();
        });
}

void IAPManager::SetUnactive() {
    // The endless rotation has to be stopped explicitly; the next ShowSpinner then finds the icon
    // idle and starts it anew.
    if (Transform* icon = _spinnerIcon.Get()) Tween::Kill(icon);
    if (UIGroup* spinner = _spinnerCanvas.Get()) spinner->Owner().SetActive(false);
}

}  // namespace mw::BaseTemplate

namespace mw {

// Leads to the overridden GrantItem, which sends the revenue events. A transaction already
// recorded doesn't get that far, so its revenue isn't reported again.
PurchaseProcessingResult KVIAPManager::ProcessPurchase(const Product& product) {
    Log::Info("KVIAPManager : ProcessPurchase");
    return DeliverPurchase(product, "IAPManager");
}

void KVIAPManager::LaunchIAPEvents(BaseTemplate::IAPItem& item) {
    Log::Info("Sending IAP events");
    Engine& engine = GetEngine();
    // A record the store never filled has no product; empty metadata stands in for it.
    const ProductMetadata metadata = item.Product ? item.Product->metadata : ProductMetadata{};
    char revenue[32];
    auto [end, ec] = std::to_chars(revenue, revenue + sizeof revenue, metadata.localizedPrice);
    // to_chars writes no terminating zero, so the text is built from the range up to `end`. It
    // also ignores the locale: 2.99 becomes "2.99" with a point everywhere.
    const std::string revenueText = ec == std::errc() ? std::string(revenue, end) : std::string("0");
    engine.GetModule<Services>().Attribution().TrackPurchase(metadata.isoCurrencyCode, revenueText, "1");
    // Rounded, not truncated: 2.99 is 298.99999... in binary.
    const int cents = static_cast<int>(std::lround(metadata.localizedPrice * 100.0));
    BaseTemplate::AnalyticsService(engine).BusinessEvent(metadata.isoCurrencyCode, cents, "", item.ItemName,
                                                         "");
}

}  // namespace mw
