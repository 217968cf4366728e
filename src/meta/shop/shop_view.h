#pragma once
// ShopView: the full-screen shop opened from the main menu. One tab per catalogue category, a grid
// of cells per tab, a turning 3D preview of the selected item, and a bonus-coins video. A tap on a
// cell selects an owned item, buys a coin item at once, or starts a video or a purchase. The grid is
// rebuilt from the inventory on every opening. ShopCell: one cell's frames, badges and picture.
#include <string>
#include <vector>

#include "framework/items/item_object.h"
#include "framework/roles/meta_panel_roles.h"
#include "framework/state/mono_singleton.h"
#include "platform/core/color.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"

namespace mw {

class Button;
class Camera;
class Image;
class IInventory;
class Label;
class RectTransform;
class ScrollView;
class SceneObject;
class Transform;
class UIGroup;

class ShopCell : public Component {
    MW_COMPONENT(ShopCell, Component)

  public:
    static void Describe(TypeBuilder<ShopCell>& t);

    Ref<SceneObject> openHolder, openRay, completedHolder, completedRay, selected;
    Ref<Image> itemSprite;
    Ref<SceneObject> lockSprite, priceGroup;
    Ref<Label> priceText;
    Ref<SceneObject> rvGroup, iapGroup;

    void SetupItem(const ItemObject& item, bool isAvailable, bool isSelected);
    void SetSelected(bool on);
    // The price as the badge shows it: 9999, then 10K, 12K...
    static std::string PriceText(int price);

    const ItemObject* Item() const { return _item.get(); }
    bool Available() const { return _available; }
    bool IsSelected() const;

  private:
    AssetRef<ItemObject> _item;
    bool _available = false;
};

class ShopView : public BaseTemplate::MonoSingleton<ShopView>, public IShopPanel {
    MW_COMPONENT(ShopView, BaseTemplate::MonoSingleton<ShopView>)

  public:
    static void Describe(TypeBuilder<ShopView>& t);
    static constexpr const char* kItemPlacement = "ShopBuyItem";
    static constexpr const char* kCoinsPlacement = "ShopBuyCoins";
    // The preview's layer: only the preview camera draws it.
    static constexpr int kPreviewLayer = 20;

    // Designer values.
    int rvCoinAmount = 500;
    std::vector<Color> _categoryColors;
    Ref<UIGroup> _canvasGroup;
    Ref<Image> _contentHolder;
    std::vector<Ref<SceneObject>> _shopTabs;
    std::vector<Ref<ScrollView>> _shopScrollViews;
    std::vector<Ref<RectTransform>> _shopGrids;
    Ref<Image> _rvBackground;
    Ref<Label> _rvCoinText;
    Ref<Transform> _itemHolder;
    // The preview's own camera, drawn over the panel (the main camera's view is under the canvas);
    // the preview appears over `_previewStage`.
    Ref<Camera> _previewCamera;
    Ref<RectTransform> _previewStage;
    PrefabRef _shopCellPrefab;
    Ref<Button> _closeButton;

    static inline Event<> OnShopClosed;

    void Show();
    void Hide();
    void GoHome();
    void SelectTab(int p_index);
    void CallBonusRV();
    void ItemClicked(ShopCell* p_cell, const AssetRef<ItemObject>& p_item, bool userSelection);

    bool Opened() const { return _opened; }
    bool IsOpen() const override { return _opened; }
    void Open() override { Show(); }
    int SelectedTab() const { return _selectedTab; }
    const std::vector<Ref<ShopCell>>& Cells() const { return _cells; }
    // The item now in the preview.
    const ItemObject* PreviewItem() const { return _previewItem.get(); }
    std::vector<std::string> Categories() const { return _categories; }

  protected:
    void OnStart() override;
    void OnFrame() override;

  private:
    IInventory* Inventory() const;
    void ClearGrids();
    void FillGrids();
    void ClearSelectionMarks(const std::string& itemType);
    void SelectInShop(ShopCell* cell, const AssetRef<ItemObject>& item, bool userSelection);
    void UnlockFeedback();
    void ItemRewardedVideo(ShopCell* cell, const AssetRef<ItemObject>& item);
    void ItemPurchase(ShopCell* cell, const AssetRef<ItemObject>& item);
    void HandleItemRewardedVideoValidated(bool p_success);
    void RestoreSelectionMarks(const std::string& itemType);
    void DestroyPreview();
    void PlacePreview();
    int Coins() const;
    void SetCoins(int coins);
    void Sound(const char* name);

    int _selectedTab = 0;
    std::vector<Ref<ShopCell>> _cells;
    Ref<ShopCell> _clickedCell;
    AssetRef<ItemObject> _clickedItem;
    AssetRef<ItemObject> _previewItem;
    bool _opened = false;
    std::vector<std::string> _categories;
    float _spin = 0.0f;
    float _pop = 1.0f;
};

}  // namespace mw
