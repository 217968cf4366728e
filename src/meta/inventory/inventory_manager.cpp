/*
 * Answers which cosmetic items are owned, selected or on loan, by combining the designer's
 * catalogue with records in the preference store and, for money items, the purchase service.
 * Records are tied to items by label, so look-ups go from a stored label back to the first
 * catalogue entry that carries it. Selecting an item changes the store, which makes the remembered
 * GetSelectedItem answers stale. Tasting runs on top of this: TastingOnContinue lends a skin or
 * takes it back, TastingOnGaugeSetup checks that a loan still holds, and TastingKept ends it with
 * the skin left on.
 */
#include "meta/inventory/inventory_manager.h"

#include <algorithm>
#include <set>

#include "framework/roles/purchases_roles.h"
#include "framework/service_access.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/analytics.h"

namespace mw {

namespace {
// Serves both as the catalogue label and as the stem of the stored key
// "ball_epic_premium_unlocked", so the two must stay the same text.
constexpr const char* kPremiumSkin = "ball_epic_premium";
}

void InventoryManager::Describe(TypeBuilder<InventoryManager>& t) {
    t.Field("winscreenUnlockableObjects", &InventoryManager::winscreenUnlockableObjects);
    t.Field("galleryObjects", &InventoryManager::galleryObjects);
}

PreferenceStore& InventoryManager::Prefs() const {
    return GetEngine().Prefs();
}

void InventoryManager::OnCreate() {
    _selectedAnswers.reserve(2);  // the two kinds: the first question in play allocates nothing
    CheckCatalogue();
    ApplyPremiumGift();
}

// Bad catalogue data is reported once here; look-ups then go on with the first matching entry,
// and no stored unlock or selection is touched because of it.
void InventoryManager::CheckCatalogue() {
    // Labels must be unique because both the unlock key and the stored selection are built from
    // them: two items with one label would share a single unlock record.
    std::set<std::string> labels;
    for (std::size_t i = 0; i < galleryObjects.size(); ++i) {
        const AssetRef<ItemObject>& item = galleryObjects[i];
        if (!item) {
            Log::Error("InventoryManager : catalogue entry " + std::to_string(i) + " is empty");
            continue;
        }
        if (!labels.insert(item->label).second)
            Log::Error("InventoryManager : two catalogue items carry the label \"" + item->label +
                       "\"; the first one is used");
        if (item->itemType != ItemObject::kBall && item->itemType != ItemObject::kBackground)
            Log::Error("InventoryManager : item \"" + item->label + "\" has the unknown kind \"" +
                       item->itemType + "\"");
        // A negative price fits neither rule below: GetDefaultItem wants exactly 0 and
        // GetCheapestItem wants more than 0, so an item at -5 is offered by neither.
        if (item->price < 0) {
            Log::Error("InventoryManager : item \"" + item->label + "\" has the price " +
                       std::to_string(item->price) + "; it is treated as not for sale for coins");
        }
        if (item->buyingType == BuyingType::IAP && item->iapitem.empty())
            Log::Error("InventoryManager : money item \"" + item->label + "\" names no product");
    }
    for (const AssetRef<ItemObject>& item : winscreenUnlockableObjects)
        if (!item) Log::Error("InventoryManager : an empty entry in the success-screen list");
}

// The No-Ads premium purchase gives a money skin and records it in the preference store; its
// product's ownership is forced again here, for every run after the one it was bought in.
void InventoryManager::ApplyPremiumGift() {
    if (Prefs().GetInt(std::string(kPremiumSkin) + "_unlocked", 0) != 1) return;
    AssetRef<ItemObject> item = GetItemByName(kPremiumSkin);
    // The catalogue may lack the premium skin, or the skin may name no product; in both cases
    // there is nothing whose ownership could be forced.
    if (!item || item->iapitem.empty()) return;
    if (IPurchases* store = FindPartner<IPurchases>()) store->ForceOwnership(item->iapitem);
}

// The reference points into _key, which SelectedKeyOf also fills. Use it before the next call to
// either method, and copy it if it must live longer.
const std::string& InventoryManager::UnlockedKeyOf(const ItemObject& item) const {
    _key.assign(item.label).append("_unlocked");
    return _key;
}

const std::string& InventoryManager::SelectedKeyOf(std::string_view itemType) const {
    _key.assign(itemType).append("_selected");
    return _key;
}

// Ownership has two sources. A money item is owned when the purchase service says so, and its
// "_unlocked" record is not looked at; with no service, no product name or an unknown product it
// counts as locked. A coin item is owned when its record is exactly 1.
bool InventoryManager::ItemIsUnlocked(const ItemObject& item) const {
    if (item.buyingType == BuyingType::IAP) {
        IPurchases* store = FindPartner<IPurchases>();
        if (!store || item.iapitem.empty()) return false;
        std::optional<ProductInfo> product = store->GetProduct(item.iapitem);
        return product && product->owned;
    }
    return Prefs().GetInt(UnlockedKeyOf(item), 0) == 1;
}

void InventoryManager::UnlockItem(const ItemObject& item) {
    Prefs().SetInt(UnlockedKey(item), 1);
}

// Compares with the raw stored label, without the fallback to a default. Before a first choice the
// default item is therefore not reported as selected, although GetSelectedItem returns it.
bool InventoryManager::ItemIsSelected(const ItemObject& item) const {
    return Prefs().GetString(SelectedKeyOf(item.itemType)) == item.label;
}

// Does not ask whether the item is unlocked; tasting relies on this to put on a skin the player
// does not own yet. Choosing the current item again returns early, so it causes neither a store
// write nor a second analytics event.
void InventoryManager::SelectItem(const ItemObject& item, bool logAnalyticsEvent) {
    const std::string key = SelectedKey(item.itemType);
    if (Prefs().GetString(key) == item.label) return;
    Prefs().SetString(key, item.label);
    Log::Info("Firing event : Shop:Select:" + item.label);
    if (logAnalyticsEvent)
        BaseTemplate::AnalyticsService(GetEngine()).DesignEvent("Shop:Select:" + item.label, 1.0f);
}

// An answer is reused while both the store's address and its revision match, so a write to the
// store makes the next call search again. The result can be null when neither the stored label nor
// a default is found; that null is remembered too, which keeps the missing-default error from
// being logged on each physics step.
AssetRef<ItemObject> InventoryManager::GetSelectedItem(std::string_view itemType) const {
    const PreferenceStore& prefs = Prefs();
    for (const SelectedAnswer& a : _selectedAnswers)
        if (a.itemType == itemType && a.store == &prefs && a.revision == prefs.Revision()) return a.item;
    AssetRef<ItemObject> found;
    const std::string label = prefs.GetString(SelectedKeyOf(itemType));
    if (!label.empty())
        for (const AssetRef<ItemObject>& item : galleryObjects)
            if (item && item->label == label) {
                found = item;
                break;
            }
    // Reached when nothing was chosen yet, or when the stored label is no longer in the catalogue.
    if (!found) found = GetDefaultItem(itemType);
    // The entry of this kind is overwritten rather than added to, so the list holds one answer per
    // kind however often the store changes.
    auto answer = std::find_if(_selectedAnswers.begin(), _selectedAnswers.end(),
                               [&](const SelectedAnswer& a) { return a.itemType == itemType; });
    if (answer == _selectedAnswers.end()) {
        _selectedAnswers.push_back({std::string(itemType), &prefs, prefs.Revision(), found});
    } else {
        answer->store = &prefs;
        answer->revision = prefs.Revision();
        answer->item = found;
    }
    return found;
}

// The first free coin item of the kind in catalogue order wins, so reordering the catalogue can
// change the default. A money item with price 0 does not count as free.
AssetRef<ItemObject> InventoryManager::GetDefaultItem(std::string_view itemType) const {
    for (const AssetRef<ItemObject>& item : galleryObjects)
        if (item && item->itemType == itemType && item->price == 0 &&
            item->buyingType == BuyingType::Currency)
            return item;
    Log::Error("Inventory manager : no default item of type " + std::string(itemType) + " found.");
    return nullptr;
}

bool InventoryManager::IsAnyItemSelected(std::string_view itemType) const {
    return !Prefs().GetString(SelectedKeyOf(itemType)).empty();
}

// Looks across both kinds for the coin item to buy next and returns null once none is left locked.
// The comparison is strict, so on equal prices the earlier entry stays: of 300, 200, 200 the first
// 200 is returned.
AssetRef<ItemObject> InventoryManager::GetCheapestItem() const {
    AssetRef<ItemObject> cheapest;
    for (const AssetRef<ItemObject>& item : galleryObjects) {
        if (!item || item->buyingType != BuyingType::Currency || item->price <= 0) continue;
        if (ItemIsUnlocked(*item)) continue;
        if (!cheapest || item->price < cheapest->price) cheapest = item;
    }
    return cheapest;
}

AssetRef<ItemObject> InventoryManager::GetItemByName(std::string_view itemName) const {
    for (const AssetRef<ItemObject>& item : galleryObjects)
        if (item && item->label == itemName) return item;
    Log::Info("InventoryManager :  cant find item with name : " + std::string(itemName));
    return nullptr;
}

// A position in winscreenUnlockableObjects, or -1 when no tasting is running.
int InventoryManager::TastingIndex() const {
    return Prefs().GetInt("tasting_skin", -1);
}

// Returns the index of the skin on loan, or -1. It also tidies up: a loan that may not go on is
// ended here, with the old skin selected again and the index cleared.
int InventoryManager::TastingOnGaugeSetup() {
    if (Prefs().GetInt("cannon_mode", 0) > 0) {
        // A run of cannon levels ends the tasting; the lent skin goes back rather than staying on
        // for free.
        if (TastingIndex() >= 0)
            if (AssetRef<ItemObject> before = GetItemByName(Prefs().GetString("skin_before_tasting")))
                SelectItem(*before, false);
        Prefs().SetInt("tasting_skin", -1);
        return -1;
    }
    const int index = TastingIndex();
    if (index < 0) return -1;
    // The index was stored in an earlier call, perhaps an earlier run, so it is checked against
    // the present list: with 4 entries, 0 to 3 are valid and 4 ends the tasting.
    if (index >= static_cast<int>(winscreenUnlockableObjects.size()) || !winscreenUnlockableObjects[index]) {
        // A list that changed under a stored tasting: give the old skin back rather than lend a
        // different one.
        Log::Error("InventoryManager : the tasted skin " + std::to_string(index) +
                   " is not in the success-screen list; the tasting ends");
        if (AssetRef<ItemObject> before = GetItemByName(Prefs().GetString("skin_before_tasting")))
            SelectItem(*before, false);
        Prefs().SetInt("tasting_skin", -1);
        return -1;
    }
    return index;
}

// Clears the index without touching the selection, so the tasted skin stays on and later calls see
// no loan to take back.
void InventoryManager::TastingKept() {
    Prefs().SetInt("tasting_skin", -1);
}

// Alternates between lending and taking back. With tasting allowed, no cannon mode and index 2,
// the first call stores 2, notes the current ball's label and selects item 2; the next call
// selects the noted ball and stores -1.
void InventoryManager::TastingOnContinue(int gaugeItemIndex) {
    PreferenceStore& prefs = Prefs();
    if (prefs.GetInt("allow_taste", 0) != 1) return;
    if (prefs.GetInt("tasting_skin", -1) == -1 && prefs.GetInt("cannon_mode", 0) == 0) {
        // Checked before the first write, so a bad index leaves the stored tasting and the
        // selection as they were.
        if (gaugeItemIndex < 0 || gaugeItemIndex >= static_cast<int>(winscreenUnlockableObjects.size()) ||
            !winscreenUnlockableObjects[gaugeItemIndex]) {
            Log::Error("InventoryManager : no success-screen item " + std::to_string(gaugeItemIndex) +
                       " to taste");
            return;
        }
        Log::Info("Tasting skin :" + std::to_string(gaugeItemIndex));
        prefs.SetInt("tasting_skin", gaugeItemIndex);
        // The current ball must be read before SelectItem below replaces it; afterwards its label
        // would be lost.
        AssetRef<ItemObject> before = GetSelectedItem(ItemObject::kBall);
        if (!before) before = GetDefaultItem(ItemObject::kBall);
        prefs.SetString("skin_before_tasting", before ? before->label : std::string());
        SelectItem(*winscreenUnlockableObjects[gaugeItemIndex], false);
        return;
    }
    if (AssetRef<ItemObject> before = GetItemByName(prefs.GetString("skin_before_tasting")))
        SelectItem(*before, false);
    prefs.SetInt("tasting_skin", -1);
}

}  // namespace mw
