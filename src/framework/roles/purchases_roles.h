#pragma once
// The purchase manager and the No-Ads panel as the rest of the game sees them. Products are named
// by the game's own identifier (the product record's ItemName). Find them with FindPartner<R>() and
// treat nullptr as "no store in this run". Main thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/roles/role_ref.h"

namespace mw {

using PurchaseCallback = std::function<void(bool success)>;
using RestoreCallback = std::function<void(bool success)>;

// What the store told us about one product.
struct ProductInfo {
    std::string name;
    std::string localizedPrice;  // the store's price text; "" until the store has answered
    std::string storeTitle;
    bool owned = false;        // a receipt, a purchase in this run, or ownership granted by the game
    bool initialized = false;  // the store has answered for it
};

class IPurchases {
  public:
    virtual ~IPurchases() = default;
    // The callback runs once: true when the store has processed the purchase, false when it did not
    // start or failed. While another purchase runs the request is dropped and nothing is called.
    virtual void BuyItem(std::string_view itemName, PurchaseCallback callback) = 0;
    // Asks the store for earlier purchases; the callback receives whether it answered.
    virtual void RestorePurchases(RestoreCallback callback) = 0;
    virtual bool IsInitialized() const = 0;
    // nullopt for a name no product record has.
    virtual std::optional<ProductInfo> GetProduct(std::string_view itemName) const = 0;
    // Marks a product owned for this run (a gift); false for an unknown name.
    virtual bool ForceOwnership(std::string_view itemName) = 0;
};

// The No-Ads offers panel; the main menu's No-Ads button opens it.
class INoAdsPanel {
  public:
    virtual ~INoAdsPanel() = default;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Whether the panel sells the premium offer (then only the premium purchase retires its button).
    virtual bool UsePremiumOffer() const = 0;
    // Re-applies what the store says the player owns (the settings' restore button calls it).
    virtual void RestoreNoAds() = 0;
};

}  // namespace mw
