/*
 * Registers a product's designer fields and takes in the store's answer, which is not among them.
 */
#include "monetisation/purchases/iap_item.h"

#include "platform/core/field_codec.h"

namespace mw::BaseTemplate {

void IAPItem::Describe(TypeBuilder<IAPItem>& t) {
    t.Field("ItemName", &IAPItem::ItemName);
    t.Field("AndroidID", &IAPItem::AndroidID);
    t.Field("AppleID", &IAPItem::AppleID);
    t.Field("ProductType", &IAPItem::ProductType);
}

void IAPItem::Initialize(std::string title, std::string localizedPrice, bool owned) {
    _storeTitle = std::move(title);
    _localizedPrice = std::move(localizedPrice);
    // Replaces earlier ownership; a forced one survives because Owned() tests it separately.
    _owned = owned;
    _initialized = true;
}

}  // namespace mw::BaseTemplate
