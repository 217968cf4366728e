#pragma once
// The inventory of cosmetic items, the board palettes and skin tasting as the rest of the game sees
// them. The meta game implements them; the puzzle (spawners, button board, marbles), the screens
// (main menu, success-screen unlock gauge) and monetisation (the premium gift) find them with
// FindPartner<R>() and keep their own look when a scene has none. Main thread.
#include <string>
#include <string_view>
#include <vector>

#include "framework/items/item_object.h"
#include "framework/roles/role_ref.h"

namespace mw {

class IInventory {
  public:
    virtual ~IInventory() = default;
    // The whole catalogue in shop order, and the items the success screen unlocks one after another.
    virtual const std::vector<AssetRef<ItemObject>>& GalleryObjects() const = 0;
    virtual const std::vector<AssetRef<ItemObject>>& WinscreenUnlockableObjects() const = 0;

    // Money items count as unlocked through their product's ownership only.
    virtual bool ItemIsUnlocked(const ItemObject& item) const = 0;
    virtual void UnlockItem(const ItemObject& item) = 0;
    virtual bool ItemIsSelected(const ItemObject& item) const = 0;
    // Does not check that the item is unlocked: unlock first.
    virtual void SelectItem(const ItemObject& item, bool logAnalyticsEvent) = 0;
    // The selected item of a kind, else the kind's default; nullptr when there is neither.
    virtual AssetRef<ItemObject> GetSelectedItem(std::string_view itemType) const = 0;
    virtual AssetRef<ItemObject> GetDefaultItem(std::string_view itemType) const = 0;
    virtual bool IsAnyItemSelected(std::string_view itemType) const = 0;
    // The cheapest coin item still locked; nullptr when every priced coin item is owned.
    virtual AssetRef<ItemObject> GetCheapestItem() const = 0;
    virtual AssetRef<ItemObject> GetItemByName(std::string_view itemName) const = 0;
};

// The board palettes by key (the label of a background item).
class IBoardPalettes {
  public:
    virtual ~IBoardPalettes() = default;
    virtual AssetRef<AmbiantColorsPalette> GetPalette(std::string_view code) const = 0;
};

// Lending a skin the player filled the unlock gauge of but did not unlock, for one level. The
// success screen's unlock gauge drives it at three moments.
class ISkinTasting {
  public:
    virtual ~ISkinTasting() = default;
    // The gauge screen is being set up. Answers the index (in the success-screen list) of the skin
    // being tasted, which the gauge shows instead of the next one, or -1. Cannon mode ends a
    // tasting and gives back the skin worn before it.
    virtual int TastingOnGaugeSetup() = 0;
    // A video took the gauge past full: the caller unlocked and selected the item; tasting is over.
    virtual void TastingKept() = 0;
    // The player continues from a gauge that was full when the screen was set up: starts tasting
    // item `gaugeItemIndex`, or ends a tasting by giving back the skin worn before it.
    virtual void TastingOnContinue(int gaugeItemIndex) = 0;
    // -1 when nothing is being tasted.
    virtual int TastingIndex() const = 0;
};

}  // namespace mw
