/*
 * Runs the item shop: it builds a grid of cells from the inventory's catalogue, handles taps on
 * them and shows the chosen item as a turning 3D preview. Show rebuilds the cells and opens a tab;
 * a tap goes through ItemClicked, which selects an unlocked item, spends coins, or starts a
 * rewarded video or a store purchase. Those last two finish later in callbacks, which find their
 * target in `_clickedCell` and `_clickedItem`. `_cells` runs parallel to the catalogue, index for
 * index, and the code that sets or clears selection marks relies on it. While the shop is open,
 * OnFrame places the preview.
 */
#include "meta/shop/shop_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "framework/game_manager/game_manager.h"
#include "framework/roles/ad_roles.h"
#include "framework/roles/inventory_roles.h"
#include "framework/roles/purchases_roles.h"
#include "framework/roles/screen_roles.h"
#include "framework/service_access.h"
#include "framework/state/global_state_manager.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/services/analytics.h"
#include "platform/services/haptics.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_group.h"
#include "puzzle/marbles/puzzle_context.h"

namespace mw {

using BaseTemplate::AnalyticsService;

namespace {
// Goes through the whole subtree, because the preview camera renders a single layer and a child
// left on another one would not appear in its picture.
void SetLayerDeep(Transform& t, int layer) {
    t.Owner().SetLayer(layer);
    for (Transform* c : t.Children()) SetLayerDeep(*c, layer);
}
// Accepts an empty reference, so a cell template may leave out parts, and skips SetActive when the
// object already has the wanted state.
void SetShown(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* p = o.Get(); p && p->ActiveSelf() != on) p->SetActive(on);
}
void Design(Engine& engine, const std::string& name) {
    AnalyticsService(engine).DesignEvent(name, 1.0f);
}
void RvEvent(Engine& engine, AdAction action, const char* placement) {
    AnalyticsService(engine).AdEvent(action, AdType::RewardedVideo, "NoSet", placement);
}
}  // namespace

void ShopCell::Describe(TypeBuilder<ShopCell>& t) {
    t.Field("openHolder", &ShopCell::openHolder);
    t.Field("openRay", &ShopCell::openRay);
    t.Field("completedHolder", &ShopCell::completedHolder);
    t.Field("completedRay", &ShopCell::completedRay);
    t.Field("selected", &ShopCell::selected);
    t.Field("itemSprite", &ShopCell::itemSprite);
    t.Field("lockSprite", &ShopCell::lockSprite);
    t.Field("priceGroup", &ShopCell::priceGroup);
    t.Field("priceText", &ShopCell::priceText);
    t.Field("rvGroup", &ShopCell::rvGroup);
    t.Field("iapGroup", &ShopCell::iapGroup);
}

// Prices of 10000 and more are cut to whole thousands, rounding down: 9999 stays "9999", 10000
// becomes "10K" and 12999 becomes "12K".
std::string ShopCell::PriceText(int price) {
    if (price > 9999) return std::to_string(price / 1000) + "K";
    return std::to_string(price);
}

// The mark object itself holds the state; there is no separate flag that could disagree with what
// is on screen. A cell without a mark counts as not selected.
bool ShopCell::IsSelected() const {
    SceneObject* s = selected.Get();
    return s && s->ActiveSelf();
}

void ShopCell::SetSelected(bool on) {
    SetShown(selected, on);
}

// The catalogue's own reference, so the cell keeps the asset alive.
static AssetRef<ItemObject> FindItem(const ItemObject& item) {
    // Matches by address, not by label, so only an object that belongs to the catalogue is found;
    // a copy of an item yields null.
    if (IInventory* inventory = FindPartner<IInventory>())
        for (const AssetRef<ItemObject>& i : inventory->GalleryObjects())
            if (i.get() == &item) return i;
    return nullptr;
}

// Sets both the locked and the unlocked look, so it can be called again on the same cell when its
// item is unlocked, as SelectInShop does.
void ShopCell::SetupItem(const ItemObject& item, bool isAvailable, bool isSelected) {
    _item = FindItem(item);
    _available = isAvailable;
    SetShown(openHolder, !isAvailable);
    SetShown(completedHolder, isAvailable);
    SetShown(selected, isSelected);
    if (Image* image = itemSprite.Get()) {
        image->SetSprite(item.thumbnail);
        image->SetPreserveAspect(true);
    }
    const bool iap = item.buyingType == BuyingType::IAP;
    if (isAvailable) {
        // The unlocked cell has no price, video or store badge, so the picture moves to its anchor
        // point.
        if (Image* image = itemSprite.Get())
            if (auto* rt = image->Owner().GetComponent<RectTransform>()) rt->SetAnchoredPosition({0, 0});
        SetShown(lockSprite, false);
        SetShown(priceGroup, false);
        SetShown(rvGroup, false);
        SetShown(iapGroup, false);
        SetShown(completedRay, iap);
    } else {
        SetShown(lockSprite, true);
        // A coin item with price 0 shows no price tag; its text is still filled in below but stays
        // hidden with the group.
        SetShown(priceGroup, item.buyingType == BuyingType::Currency && item.price > 0);
        if (Label* label = priceText.Get()) label->SetText(PriceText(item.price));
        SetShown(rvGroup, item.buyingType == BuyingType::RV);
        SetShown(iapGroup, iap);
        SetShown(openRay, iap);
    }
}

void ShopView::Describe(TypeBuilder<ShopView>& t) {
    t.Field("rvCoinAmount", &ShopView::rvCoinAmount);
    t.Field("_categoryColors", &ShopView::_categoryColors);
    t.Field("_canvasGroup", &ShopView::_canvasGroup);
    t.Field("_contentHolder", &ShopView::_contentHolder);
    t.Field("_shopTabs", &ShopView::_shopTabs);
    t.Field("_shopScrollViews", &ShopView::_shopScrollViews);
    t.Field("_shopGrids", &ShopView::_shopGrids);
    t.Field("_rvBackground", &ShopView::_rvBackground);
    t.Field("_rvCoinText", &ShopView::_rvCoinText);
    t.Field("_itemHolder", &ShopView::_itemHolder);
    t.Field("_previewCamera", &ShopView::_previewCamera);
    t.Field("_previewStage", &ShopView::_previewStage);
    t.Field("_shopCellPrefab", &ShopView::_shopCellPrefab);
    t.Field("_closeButton", &ShopView::_closeButton);
}

IInventory* ShopView::Inventory() const {
    return FindPartner<IInventory>();
}

// The game manager holds the balance when there is one; without it the "Currency" preference is
// used. SetCoins makes the same choice, so a read after a write sees the same store.
int ShopView::Coins() const {
    if (auto* gm = GetEngine().FindAny<BaseTemplate::GameManager>()) return gm->Currency();
    return GetEngine().Prefs().GetInt("Currency", 0);
}

void ShopView::SetCoins(int coins) {
    if (auto* gm = GetEngine().FindAny<BaseTemplate::GameManager>()) {
        gm->SetCurrency(coins);
    } else {
        GetEngine().Prefs().SetInt("Currency", coins);
    }
}

void ShopView::Sound(const char* name) {
    GetEngine().GetModule<Audio>().Play(name);
}

// Prepares the scene objects and subscribes the buttons once. The handlers hold a Ref and check it
// on each click, so a click that arrives after the shop is gone does nothing.
void ShopView::OnStart() {
    // The preview is a 3D object in front of the camera, not a canvas element.
    if (Transform* holder = _itemHolder.Get()) holder->SetParent(nullptr, false);
    if (Camera* camera = _previewCamera.Get()) {
        camera->GetTransform().SetParent(nullptr, false);
        // Far from the board, so that no other camera frames the preview or its shadow.
        camera->GetTransform().SetPosition({0, 500, -14});
        camera->GetTransform().SetRotation(glm::quat(1, 0, 0, 0));
        // Only the preview layer is drawn by this camera; SelectInShop moves each model onto that
        // layer.
        camera->CullingMask = 1u << kPreviewLayer;
        camera->SetEnabled(false);
    }
    if (Label* text = _rvCoinText.Get()) text->SetText("+" + std::to_string(rvCoinAmount));
    Ref<ShopView> self(this);
    for (std::size_t k = 0; k < _shopTabs.size(); ++k)
        if (SceneObject* tab = _shopTabs[k].Get())
            if (Button* b = tab->GetComponent<Button>())
                b->OnClick.Subscribe([self, k] {
                    // `k` is captured by value, so each tab's handler keeps its own index after
                    // the loop has moved on.
                    if (ShopView* shop = self.Get()) {
                        shop->Sound("button");
                        shop->SelectTab(static_cast<int>(k));
                    }
                });
    if (Image* bonus = _rvBackground.Get())
        if (Button* b = bonus->Owner().GetComponent<Button>())
            b->OnClick.Subscribe([self] {
                if (ShopView* shop = self.Get()) shop->CallBonusRV();
            });
    if (Button* b = _closeButton.Get())
        b->OnClick.Subscribe([self] {
            if (ShopView* shop = self.Get()) shop->GoHome();
        });
    // Starts closed. The same call also brings up the main menu if the game is in that state.
    Hide();
}

// The order matters: old cells go first, FillGrids may then move `_selectedTab` to the page of a
// selected item, and SelectTab opens that page. Cells are rebuilt at each opening, so unlocks made
// elsewhere show up.
void ShopView::Show() {
    ClearGrids();
    FillGrids();
    SelectTab(_selectedTab);
    _opened = true;
    if (Camera* camera = _previewCamera.Get()) camera->SetEnabled(true);
    if (UIGroup* g = _canvasGroup.Get()) {
        g->SetAlpha(1);
        g->SetInteractable(true);
        g->SetBlocksInput(true);
    }
    PreferenceStore& prefs = GetEngine().Prefs();
    // The count is read before it is raised, so the value 0 marks the very first opening and sends
    // the extra event once per stored preferences.
    const int count = prefs.GetInt("shop_opened_count", 0);
    prefs.SetInt("shop_opened_count", count + 1);
    if (count == 0) Design(GetEngine(), "Shop:FirstOpened");
    Design(GetEngine(), "Shop:Opened");
}

void ShopView::ClearGrids() {
    for (const Ref<RectTransform>& grid : _shopGrids) {
        RectTransform* g = grid.Get();
        if (!g) continue;
        // A copy of the child list, since destroying a child changes the list being walked.
        std::vector<Transform*> children = g->Children();
        for (Transform* c : children) GetEngine().DestroyImmediate(c->Owner());
    }
    _cells.clear();
}

// Works in passes: collect item types and categories, create the cells, name the tabs, give each
// type without a selection a free default, then preview a selected item. An item's category
// decides its tab, while its type decides which items compete for one selection.
void ShopView::FillGrids() {
    IInventory* inventory = Inventory();
    if (!inventory || !_shopCellPrefab) {
        Log::Error("ShopView : no inventory or no cell template; the shop stays empty");
        return;
    }
    const auto& catalogue = inventory->GalleryObjects();
    std::vector<std::string> kinds;
    // Categories keep the order in which they first appear in the catalogue, and that order
    // assigns the tabs: items in categories A, B, A, C give tabs A, B, C.
    _categories.clear();
    for (const AssetRef<ItemObject>& item : catalogue) {
        if (!item) continue;
        if (std::find(kinds.begin(), kinds.end(), item->itemType) == kinds.end())
            kinds.push_back(item->itemType);
        if (std::find(_categories.begin(), _categories.end(), item->galleryCategory) == _categories.end())
            _categories.push_back(item->galleryCategory);
    }
    if (_categories.size() > _shopGrids.size())
        Log::Error("ShopView : " + std::to_string(_categories.size()) + " categories but " +
                   std::to_string(_shopGrids.size()) + " tabs; the others are not shown");
    // One slot for each catalogue entry, including those that get no cell, so that an index in the
    // catalogue is also an index in `_cells`.
    _cells.assign(catalogue.size(), Ref<ShopCell>());
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const AssetRef<ItemObject>& item = catalogue[i];
        if (!item) continue;
        // The category is sure to be found, as the first loop collected it from this same item;
        // the index can still lie beyond the grids, and then the item gets no cell.
        const std::size_t k =
            std::find(_categories.begin(), _categories.end(), item->galleryCategory) - _categories.begin();
        RectTransform* grid = k < _shopGrids.size() ? _shopGrids[k].Get() : nullptr;
        if (!grid) continue;
        SceneObject* o = GetEngine().Instantiate(*_shopCellPrefab, grid);
        ShopCell* cell = o ? o->GetComponent<ShopCell>() : nullptr;
        if (!cell) {
            Log::Error("ShopView : the cell template has no ShopCell");
            continue;
        }
        // An item the store reports as owned is unlocked here without a new payment, so a purchase
        // known only to the store reaches the inventory when the shop opens.
        bool available = inventory->ItemIsUnlocked(*item);
        if (!available && !item->iapitem.empty())
            if (IPurchases* store = FindPartner<IPurchases>()) {
                std::optional<ProductInfo> p = store->GetProduct(item->iapitem);
                if (p && p->owned) {
                    inventory->UnlockItem(*item);
                    available = true;
                }
            }
        cell->SetupItem(*item, available, inventory->ItemIsSelected(*item));
        _cells[i] = cell;
        Button* button = o->GetComponent<Button>();
        if (!button) button = &o->AddComponent<Button>();
        button->SetFeedback(PressFeedback::None);
        Ref<ShopView> self(this);
        Ref<ShopCell> cellRef(cell);
        // A copy of the reference, so the click handler keeps the item alive on its own and does
        // not depend on the loop variable.
        AssetRef<ItemObject> held = item;
        button->OnClick.Subscribe([self, cellRef, held] {
            if (ShopView* shop = self.Get()) shop->ItemClicked(cellRef.Get(), held, true);
        });
        // Cells pop in one after another.
        o->GetTransform().SetLocalScale(glm::vec3(0.6f));
        // The delay repeats every 12 entries to keep long lists quick: entry 11 waits 0.33 s,
        // entry 12 starts at once again. Unscaled time lets the cells appear even when the game
        // clock is stopped.
        Tween::Scale(o->GetTransform(), glm::vec3(1.0f), 0.25f)
            .SetDelay(0.03f * static_cast<float>(i % 12))
            .SetEase(Ease::OutBounce)
            .SetUnscaled();
    }
    for (std::size_t k = 0; k < _categories.size() && k < _shopTabs.size(); ++k) {
        SceneObject* tab = _shopTabs[k].Get();
        if (!tab) continue;
        std::string upper = _categories[k];
        // The cast to unsigned char is required: toupper has undefined behaviour for negative
        // values, which a plain char can hold for bytes outside ASCII.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (Label* label = tab->GetComponentInChildren<Label>()) label->SetText(upper);
        tab->SetActive(true);
    }
    // Gives each type without a selection its first item of price 0, unlocked and selected. A type
    // with no such item stays without one.
    for (const std::string& kind : kinds) {
        if (inventory->IsAnyItemSelected(kind)) continue;
        for (std::size_t i = 0; i < catalogue.size(); ++i) {
            const AssetRef<ItemObject>& item = catalogue[i];
            if (!item || item->itemType != kind || item->price != 0) continue;
            inventory->UnlockItem(*item);
            inventory->SelectItem(*item, false);
            ItemClicked(_cells[i].Get(), item, false);
            break;
        }
    }
    // Previews the selected item of the first type that has one, and makes its category the tab to
    // open. The return ends the whole search, because the holder shows one model at a time; later
    // types keep the marks set when their cells were built.
    for (const std::string& kind : kinds) {
        AssetRef<ItemObject> selected = inventory->GetSelectedItem(kind);
        if (!selected) continue;
        for (std::size_t i = 0; i < catalogue.size(); ++i) {
            if (!catalogue[i] || catalogue[i]->itemType != kind || catalogue[i]->label != selected->label)
                continue;
            const auto k = std::find(_categories.begin(), _categories.end(), catalogue[i]->galleryCategory);
            if (k == _categories.end()) break;
            _selectedTab = static_cast<int>(k - _categories.begin());
            ItemClicked(_cells[i].Get(), catalogue[i], false);
            return;
        }
    }
}

// Turns every tab and page off before turning one on, so two pages are never open together. An
// index outside the tabs leaves all of them off and `_selectedTab` as it was.
void ShopView::SelectTab(int p_index) {
    for (std::size_t k = 0; k < _shopTabs.size(); ++k) {
        if (SceneObject* tab = _shopTabs[k].Get())
            if (Animator* a = tab->GetComponent<Animator>()) a->SetBool("selected", false);
        if (k < _shopScrollViews.size())
            if (ScrollView* v = _shopScrollViews[k].Get()) v->Owner().SetActive(false);
    }
    if (p_index < 0 || p_index >= static_cast<int>(_shopTabs.size())) return;
    const auto k = static_cast<std::size_t>(p_index);
    SceneObject* tab = _shopTabs[k].Get();
    if (tab)
        if (Animator* a = tab->GetComponent<Animator>()) a->SetBool("selected", true);
    if (k < _shopScrollViews.size())
        if (ScrollView* v = _shopScrollViews[k].Get()) {
            v->Owner().SetActive(true);
            v->SetVerticalNormalizedPosition(1);
            // The tab's page slides in from the side.
            if (auto* rt = v->Owner().GetComponent<RectTransform>()) {
                const glm::vec2 home = rt->AnchoredPosition();
                // Comes from the right when moving to a higher tab and from the left otherwise:
                // going from tab 0 to tab 2 starts 240 to the right. Reopening the same tab also
                // starts on the left.
                rt->SetAnchoredPosition({home.x + (p_index > _selectedTab ? 240.0f : -240.0f), home.y});
                Tween::To<glm::vec2>(
                    rt, [rt] { return rt->AnchoredPosition(); },
                    [rt](glm::vec2 v) { rt->SetAnchoredPosition(v); }, home, 0.25f)
                    .SetEase(Ease::OutCubic)
                    .SetUnscaled();
            }
        }
    // Updated only after the slide is set up, because the direction above compares the new index
    // with the old one.
    _selectedTab = p_index;
    if (k < _categoryColors.size()) {
        const Color c = _categoryColors[k];
        if (Image* i = _contentHolder.Get()) i->SetColor(c);
        if (tab)
            if (Image* i = tab->GetComponent<Image>()) i->SetColor(c);
        if (k < _shopGrids.size())
            if (RectTransform* g = _shopGrids[k].Get())
                if (Image* i = g->Owner().GetComponent<Image>()) i->SetColor(c);
        if (Image* i = _rvBackground.Get()) i->SetColor(c);
    }
}

// Removes the marks on screen for one item type and leaves the inventory's stored selection alone,
// which is what lets RestoreSelectionMarks bring them back after a failed video or purchase.
void ShopView::ClearSelectionMarks(const std::string& itemType) {
    IInventory* inventory = Inventory();
    if (!inventory) return;
    const auto& catalogue = inventory->GalleryObjects();
    for (std::size_t i = 0; i < catalogue.size() && i < _cells.size(); ++i)
        if (catalogue[i] && catalogue[i]->itemType == itemType)
            if (ShopCell* c = _cells[i].Get()) c->SetSelected(false);
}

// The one entry for taps and for the automatic selection in FillGrids. `userSelection` is false
// for the latter, which keeps it from playing the button sound or starting a video or a purchase.
// A coin item the player cannot afford falls through all branches and nothing changes.
void ShopView::ItemClicked(ShopCell* p_cell, const AssetRef<ItemObject>& p_item, bool userSelection) {
    IInventory* inventory = Inventory();
    if (!inventory || !p_item) return;
    const ItemObject& item = *p_item;
    if (inventory->ItemIsUnlocked(item)) {
        ClearSelectionMarks(item.itemType);
        SelectInShop(p_cell, p_item, userSelection);
        if (userSelection) Sound("button");
    } else if (item.buyingType == BuyingType::Currency && item.price >= 0 && Coins() >= item.price) {
        ClearSelectionMarks(item.itemType);
        SetCoins(Coins() - item.price);
        // Passes false here; the tap's own flag goes to the inventory with the SelectItem call
        // that follows the unlock.
        SelectInShop(p_cell, p_item, false);
        inventory->UnlockItem(item);
        inventory->SelectItem(item, userSelection);
        UnlockFeedback();
        Sound("purchase");
        PreferenceStore& prefs = GetEngine().Prefs();
        prefs.SetInt("shop_buying_currency_cout", prefs.GetInt("shop_buying_currency_cout", 0) + 1);
        Design(GetEngine(), "Shop:Buying:Currency:" + item.label);
    } else if (item.buyingType == BuyingType::RV && userSelection) {
        ItemRewardedVideo(p_cell, p_item);
    } else if (item.buyingType == BuyingType::IAP && userSelection) {
        ItemPurchase(p_cell, p_item);
    }
}

// Replaces the preview model, redraws the cell as unlocked and selected, and stores the selection.
// It does not check ownership, so callers must have settled that. A null cell is allowed, for an
// item that has none on screen.
void ShopView::SelectInShop(ShopCell* cell, const AssetRef<ItemObject>& item, bool userSelection) {
    DestroyPreview();
    if (Transform* holder = _itemHolder.Get(); holder && item->mesh) {
        if (SceneObject* model = GetEngine().Instantiate(*item->mesh, holder)) {
            // Without a preview camera the main camera draws the model, so it keeps its own
            // layers.
            if (_previewCamera) SetLayerDeep(model->GetTransform(), kPreviewLayer);
            model->GetTransform().SetLocalPosition({0, 0, 0});
            model->GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
            model->GetTransform().SetLocalScale({1, 1, 1});
        }
        if (Animator* a = holder->Owner().GetComponent<Animator>()) a->Rebind();
    }
    _previewItem = item;
    // Restarts the short swelling that PlacePreview applies to a new model.
    _pop = 0.0f;
    if (cell) cell->SetupItem(*item, true, true);
    if (IInventory* inventory = Inventory()) inventory->SelectItem(*item, userSelection);
}

// The particle systems are looked up under the holder's parent, so a holder without a parent gives
// only the haptic pulse.
void ShopView::UnlockFeedback() {
    if (Transform* holder = _itemHolder.Get())
        if (Transform* parent = holder->Parent())
            for (ParticleSystem* fx : parent->Owner().GetComponentsInChildren<ParticleSystem>()) {
                fx->Stop(true, true);
                fx->Play();
            }
    PuzzleContext::Haptic(HapticKind::Success);
}

void ShopView::ItemRewardedVideo(ShopCell* cell, const AssetRef<ItemObject>& item) {
    ClearSelectionMarks(item->itemType);
    // Stored before the video is requested, since the result handler takes the cell and item from
    // these fields, and a result may come before ShowRV returns.
    _clickedCell = cell;
    _clickedItem = item;
    RvEvent(GetEngine(), AdAction::Request, kItemPlacement);
    IRewardedAds* ads = FindPartner<IRewardedAds>();
    Ref<ShopView> self(this);
    const bool started = ads && ads->ShowRV(
                                    [self](bool success) {
                                        if (ShopView* shop = self.Get())
                                            shop->HandleItemRewardedVideoValidated(success);
                                    },
                                    kItemPlacement);
    // No video to show: the marks come back rather than stay hidden until the next tap.
    if (!started) HandleItemRewardedVideoValidated(false);
}

// Ends a video request, whether it was watched, failed or never started. The reward needs the cell
// to be alive still; if the grid was rebuilt meanwhile, the item is not unlocked and the failure
// branch runs.
void ShopView::HandleItemRewardedVideoValidated(bool p_success) {
    Log::Info(std::string("HandleItemRewardedVideoValidated : p_success ") + (p_success ? "True" : "False") +
              ", _clickedItem " + (_clickedItem ? _clickedItem->label : "null") + ", _clickedCell " +
              (_clickedCell ? _clickedCell->Owner().Name() : "null"));
    ShopCell* cell = _clickedCell.Get();
    if (p_success && _clickedItem && cell) {
        if (IInventory* inventory = Inventory()) inventory->UnlockItem(*_clickedItem);
        UnlockFeedback();
        SelectInShop(cell, _clickedItem, false);
        Sound("purchase");
        PreferenceStore& prefs = GetEngine().Prefs();
        prefs.SetInt("shop_buying_RV_cout", prefs.GetInt("shop_buying_RV_cout", 0) + 1);
        Design(GetEngine(), "Shop:Buying:RV:" + _clickedItem->label);
        RvEvent(GetEngine(), AdAction::RewardReceived, kItemPlacement);
    } else {
        RvEvent(GetEngine(), AdAction::FailedShow, kItemPlacement);
        // The stored selection did not change: show its mark again at once.
        if (_clickedItem) RestoreSelectionMarks(_clickedItem->itemType);
    }
    // Cleared on both paths, so that a later result cannot reward this item again.
    _clickedCell.Reset();
    _clickedItem.reset();
}

// Redraws the marks of one type from the inventory, undoing ClearSelectionMarks when no new item
// was obtained.
void ShopView::RestoreSelectionMarks(const std::string& itemType) {
    IInventory* inventory = Inventory();
    if (!inventory) return;
    const auto& catalogue = inventory->GalleryObjects();
    for (std::size_t i = 0; i < catalogue.size() && i < _cells.size(); ++i)
        if (catalogue[i] && catalogue[i]->itemType == itemType)
            if (ShopCell* c = _cells[i].Get()) c->SetSelected(inventory->ItemIsSelected(*catalogue[i]));
}

// Asks the store only when it knows the product and the item is not owned yet. The marks are
// cleared up front, so each way out either selects the item or restores them.
void ShopView::ItemPurchase(ShopCell* cell, const AssetRef<ItemObject>& item) {
    ClearSelectionMarks(item->itemType);
    _clickedCell = cell;
    _clickedItem = item;
    IPurchases* store = FindPartner<IPurchases>();
    IInventory* inventory = Inventory();
    std::optional<ProductInfo> product;
    if (store && !item->iapitem.empty()) product = store->GetProduct(item->iapitem);
    // Already paid for or already unlocked: the item is selected and no purchase is started.
    if ((product && product->owned) || (inventory && inventory->ItemIsUnlocked(*item))) {
        SelectInShop(cell, item, false);
        return;
    }
    if (!store || !product) {
        Log::Error("ShopView : no store product for \"" + item->label + "\"");
        RestoreSelectionMarks(item->itemType);
        return;
    }
    Ref<ShopView> self(this);
    store->BuyItem(item->iapitem, [self](bool success) {
        ShopView* shop = self.Get();
        if (!shop) return;
        ShopCell* c = shop->_clickedCell.Get();
        // A local copy keeps the item alive to the end of the callback, apart from the field that
        // is reset there.
        AssetRef<ItemObject> bought = shop->_clickedItem;
        if (success && bought && c) {
            if (IInventory* inv = shop->Inventory()) inv->UnlockItem(*bought);
            // Ownership comes back from the receipt at the next start; this run knows it now.
            if (IPurchases* s = FindPartner<IPurchases>()) s->ForceOwnership(bought->iapitem);
            shop->UnlockFeedback();
            shop->SelectInShop(c, bought, false);
            shop->Sound("purchase");
        } else if (bought) {
            shop->RestoreSelectionMarks(bought->itemType);
        }
        if (bought) Design(shop->GetEngine(), "Shop:Buying:IAP:" + bought->label);
        shop->_clickedCell.Reset();
        shop->_clickedItem.reset();
    });
}

// The coins are added only in the success callback, to the balance read at that moment, so coins
// gained or spent while the video ran are kept.
void ShopView::CallBonusRV() {
    RvEvent(GetEngine(), AdAction::Request, kCoinsPlacement);
    IRewardedAds* ads = FindPartner<IRewardedAds>();
    if (!ads) return;
    Ref<ShopView> self(this);
    ads->ShowRV(
        [self](bool success) {
            ShopView* shop = self.Get();
            if (!shop) return;
            if (!success) {
                RvEvent(shop->GetEngine(), AdAction::FailedShow, kCoinsPlacement);
                return;
            }
            RvEvent(shop->GetEngine(), AdAction::RewardReceived, kCoinsPlacement);
            Design(shop->GetEngine(), "Shop:Buying:Coins");
            shop->SetCoins(shop->Coins() + shop->rvCoinAmount);
            shop->Sound("coin");
        },
        kCoinsPlacement);
}

void ShopView::DestroyPreview() {
    if (Transform* holder = _itemHolder.Get()) {
        // Copied for the same reason as in ClearGrids: destroying a child alters the holder's
        // list.
        std::vector<Transform*> children = holder->Children();
        for (Transform* c : children) GetEngine().DestroyImmediate(c->Owner());
    }
    _previewItem.reset();
}

// Closes without sound or event, which is why OnStart can use it too. The main menu returns only
// if the game is in the MAIN_MENU state; over a level there is nothing to bring back.
void ShopView::Hide() {
    _opened = false;
    if (Camera* camera = _previewCamera.Get()) camera->SetEnabled(false);
    if (UIGroup* g = _canvasGroup.Get()) {
        g->SetAlpha(0);
        g->SetInteractable(false);
        g->SetBlocksInput(false);
    }
    DestroyPreview();
    auto* state = BaseTemplate::GlobalStateManager::Instance();
    if (state && state->CurrentGameState == BaseTemplate::GameState::MAIN_MENU)
        if (auto* menu = FindPartner<BaseTemplate::IMainMenuView>()) menu->Show(true);
}

// The player's way out: on top of Hide it plays the click and tells the subscribers of
// OnShopClosed, after the shop is already closed.
void ShopView::GoHome() {
    DestroyPreview();
    Hide();
    Sound("button");
    if (OnShopClosed.HasSubscribers()) OnShopClosed.Raise();
}

// The preview turns slowly over the panel's stage. With its own camera it stands where the stage is
// on screen, sized to it; without one it floats in front of the main camera (under the canvas).
void ShopView::PlacePreview() {
    Transform* holder = _itemHolder.Get();
    Camera* own = _previewCamera.Get();
    if (own) {
        // No preview over a video playing on top of the shop.
        IRewardedAds* ads = FindPartner<IRewardedAds>();
        // Set again each frame, so the preview returns by itself once the video ends. This cannot
        // undo Hide, because OnFrame stops calling here when the shop is closed.
        own->SetEnabled(!(ads && ads->IsPlayingAd()));
    }
    Camera* camera = own ? own : Camera::Main();
    if (!holder || !camera) return;
    const Transform& eye = camera->GetTransform();
    float size = 2.6f;
    if (RectTransform* stage = _previewStage.Get(); own && stage) {
        constexpr float kDistance = 14.0f;
        const glm::vec2 centre = stage->ScreenCenter();
        holder->SetPosition(camera->ScreenToWorldPoint({centre.x, centre.y, kDistance}));
        // The height visible at this distance divided by the screen's pixels. With a 60 degree
        // field of view and 1920 pixels it is about 16.17 / 1920 = 0.0084 units per pixel, so a
        // stage 500 pixels high gives a size of about 2.6. The max keeps a zero pixel height from
        // dividing by zero.
        const float worldPerPixel = 2.0f * kDistance * std::tan(glm::radians(camera->FieldOfView * 0.5f)) /
                                    static_cast<float>(std::max(1, camera->PixelHeight()));
        size = stage->ScreenRect().Size().y * worldPerPixel * 0.62f;
    } else {
        holder->SetPosition(eye.Position() + eye.Forward() * 14.0f + eye.Up() * 5.2f);
    }
    // One full turn takes 6 seconds; unscaled time keeps it turning while the game clock stands
    // still.
    _spin += 60.0f * static_cast<float>(Time::UnscaledDeltaTime());
    // Runs from 0 to 1 in a quarter of a second and stays there. The sine below makes the scale
    // rise to 1.25 halfway and settle back at 1.
    _pop = std::min(1.0f, _pop + 4.0f * static_cast<float>(Time::UnscaledDeltaTime()));
    const float pop = 1.0f + 0.25f * std::sin(_pop * 3.14159f);
    // Applied from right to left: the model is tilted by 15 degrees, spun about the vertical axis,
    // then turned with the camera, so the tilt goes round with the spin.
    holder->SetRotation(eye.Rotation() * glm::angleAxis(glm::radians(_spin), glm::vec3(0, 1, 0)) *
                        glm::angleAxis(glm::radians(-15.0f), glm::vec3(1, 0, 0)));
    holder->SetLocalScale(glm::vec3(size * pop));
}

void ShopView::OnFrame() {
    if (_opened) PlacePreview();
}

}  // namespace mw
