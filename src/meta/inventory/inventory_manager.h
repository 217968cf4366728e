#pragma once
// InventoryManager: the catalogue of cosmetic items and, in the preference store, which are
// unlocked (label + "_unlocked" = 1) and which of each kind is selected (kind + "_selected" holds
// a label). It keeps nothing of its own between calls (only answers read from the store while the
// store has not changed), so a new scene's inventory reads the same state. It
// also owns skin tasting ("tasting_skin", "skin_before_tasting", "allow_taste").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/roles/inventory_roles.h"
#include "framework/state/mono_singleton.h"

namespace mw {

class PreferenceStore;

class InventoryManager : public BaseTemplate::MonoSingleton<InventoryManager>,
                         public IInventory,
                         public ISkinTasting {
    MW_COMPONENT(InventoryManager, BaseTemplate::MonoSingleton<InventoryManager>)

  public:
    static void Describe(TypeBuilder<InventoryManager>& t);

    // Designer values.
    std::vector<AssetRef<ItemObject>> winscreenUnlockableObjects;
    std::vector<AssetRef<ItemObject>> galleryObjects;

    const std::vector<AssetRef<ItemObject>>& GalleryObjects() const override { return galleryObjects; }
    const std::vector<AssetRef<ItemObject>>& WinscreenUnlockableObjects() const override {
        return winscreenUnlockableObjects;
    }
    bool ItemIsUnlocked(const ItemObject& item) const override;
    void UnlockItem(const ItemObject& item) override;
    bool ItemIsSelected(const ItemObject& item) const override;
    void SelectItem(const ItemObject& item, bool logAnalyticsEvent) override;
    AssetRef<ItemObject> GetSelectedItem(std::string_view itemType) const override;
    AssetRef<ItemObject> GetDefaultItem(std::string_view itemType) const override;
    bool IsAnyItemSelected(std::string_view itemType) const override;
    AssetRef<ItemObject> GetCheapestItem() const override;
    AssetRef<ItemObject> GetItemByName(std::string_view itemName) const override;

    int TastingOnGaugeSetup() override;
    void TastingKept() override;
    void TastingOnContinue(int gaugeItemIndex) override;
    int TastingIndex() const override;

    static std::string UnlockedKey(const ItemObject& item) { return item.label + "_unlocked"; }
    static std::string SelectedKey(std::string_view itemType) { return std::string(itemType) + "_selected"; }

  protected:
    void OnCreate() override;

  private:
    // The same keys, built in one buffer kept for reuse: the menu and every spawner ask each physics
    // step, and a new string per question would allocate in every steady frame.
    const std::string& UnlockedKeyOf(const ItemObject& item) const;
    const std::string& SelectedKeyOf(std::string_view itemType) const;
    mutable std::string _key;
    // GetSelectedItem's answer per kind while the store is unchanged: the spawners and the board's
    // setter ask on every physics step. The catalogue is designer data, fixed once loaded.
    struct SelectedAnswer {
        std::string itemType;
        const PreferenceStore* store = nullptr;
        std::uint64_t revision = 0;
        AssetRef<ItemObject> item;
    };
    mutable std::vector<SelectedAnswer> _selectedAnswers;

    PreferenceStore& Prefs() const;
    void CheckCatalogue();
    void ApplyPremiumGift();
};

}  // namespace mw
