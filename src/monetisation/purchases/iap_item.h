#pragma once
// IAPItem: one product of the game, an authored data asset. The designer sets the game's name for
// it and its identifiers in the two stores; the purchase manager fills in what the store answers
// (price text, title, ownership) for as long as the asset stays loaded. Nothing of that is stored:
// ownership comes back from the store's receipts at the next start.
#include <optional>
#include <string>

#include "platform/core/asset_database.h"
#include "platform/core/type_info.h"
#include "platform/services/purchasing.h"

namespace mw::BaseTemplate {

class IAPItem : public DataAsset {
    MW_ASSET(IAPItem, DataAsset)

  public:
    static void Describe(TypeBuilder<IAPItem>& t);

    // Designer values.
    std::string ItemName;   // the game's identifier; callers buy by it
    std::string AndroidID;  // also the key purchases are matched by
    std::string AppleID;
    mw::ProductType ProductType = mw::ProductType::Consumable;

    // The store's product, once it has answered.
    std::optional<mw::Product> Product;

    const std::string& LocalizedPrice() const { return _localizedPrice; }
    const std::string& StoreTitle() const { return _storeTitle; }
    bool Initialized() const { return _initialized; }
    bool Owned() const { return _forcedOwnership || _owned; }
    void SetOwned(bool owned) { _owned = owned; }
    const std::string& GetPlatformID() const { return AndroidID; }
    void Initialize(std::string title, std::string localizedPrice, bool owned);
    // Ownership the game grants by itself (a gift), for this run.
    void ForceOwnership() { _forcedOwnership = true; }

  private:
    std::string _localizedPrice;
    std::string _storeTitle;
    bool _owned = false;
    bool _forcedOwnership = false;
    bool _initialized = false;
};

}  // namespace mw::BaseTemplate

namespace mw {
template <>
struct EnumNames<ProductType> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"Consumable", "NonConsumable", "Subscription"};
    static constexpr long long values[] = {0, 1, 2};
};
}  // namespace mw
