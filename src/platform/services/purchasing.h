#pragma once
// IPurchasing: the store. The game registers its catalogue once with a listener; the store answers
// initialisation, purchases and restores on the main thread, on later frames. A purchase handed to
// the listener stays unfinished in the store until the listener answers Complete (or, after Pending,
// until ConfirmPendingPurchase); an unfinished purchase is handed over again at the next start.
// Main thread only.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mw {

enum class ProductType { Consumable, NonConsumable, Subscription };

// Store names for ProductDefinition::storeIds.
inline constexpr const char* kGooglePlayStore = "GooglePlay";
inline constexpr const char* kAppleAppStore = "AppleAppStore";

// One product as the game declares it.
struct ProductDefinition {
    std::string id;  // the game's identifier
    ProductType type = ProductType::Consumable;
    std::map<std::string, std::string, std::less<>> storeIds;  // store name -> that store's identifier
};

struct ProductMetadata {
    std::string localizedPriceString;  // "$2.99"
    std::string localizedTitle;
    std::string localizedDescription;
    std::string isoCurrencyCode;  // "USD"
    double localizedPrice = 0;    // 2.99
};

struct Product {
    std::string id;
    std::string storeSpecificId;  // the identifier in the store this build talks to
    ProductType type = ProductType::Consumable;
    ProductMetadata metadata;
    bool availableToPurchase = false;
    bool hasReceipt = false;
    std::string receipt;        // opaque receipt text; empty without a receipt
    std::string transactionId;  // of the purchase being handed over, or of the owned receipt
};

enum class PurchaseProcessingResult { Complete, Pending };
enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown,
};

const char* ToString(ProductType type);
const char* ToString(InitializationFailureReason reason);
const char* ToString(PurchaseFailureReason reason);

// Implemented by the game. Must outlive its registration (or call IPurchasing::RemoveListener).
class IPurchaseListener {
  public:
    virtual ~IPurchaseListener() = default;
    virtual void OnInitialized() = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    // A purchase to grant. Complete finishes it; Pending keeps it until ConfirmPendingPurchase.
    virtual PurchaseProcessingResult ProcessPurchase(const Product& product) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

class IPurchasing {
  public:
    virtual ~IPurchasing() = default;

    // Registers the catalogue and the listener; OnInitialized or OnInitializeFailed follows. A second
    // call while initialising or initialised is ignored with a warning.
    virtual void Initialize(std::vector<ProductDefinition> products, IPurchaseListener& listener) = 0;
    virtual void RemoveListener(IPurchaseListener& listener) = 0;
    virtual bool IsInitialized() const = 0;

    // The catalogue, in declaration order; empty before initialisation.
    virtual const std::vector<Product>& Products() const = 0;
    // By the game's identifier; nullptr when unknown.
    virtual const Product* FindProduct(std::string_view id) const = 0;

    // Starts a purchase; ProcessPurchase or OnPurchaseFailed follows.
    virtual void InitiatePurchase(std::string_view productId) = 0;
    // Finishes a purchase the listener left Pending.
    virtual void ConfirmPendingPurchase(const Product& product) = 0;
    // Asks the store for the player's earlier purchases; receipts are current when `onDone(true)` runs.
    virtual void RestoreTransactions(std::function<void(bool success)> onDone) = 0;
};

}  // namespace mw
