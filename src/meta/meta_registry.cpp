/*
 * Makes the meta game's component types known to the engine and gives the automation driver
 * commands to read and operate the inventory and the shop. Each inventory or shop command first
 * fetches the live object through a Require helper, which throws a CommandError when it is absent,
 * then acts on it and answers with JSON. The acting commands build their answer after the action,
 * through ItemJson or ShopJson, so the driver sees the resulting state without a second request.
 */
#include "meta/meta_registry.h"

#include "framework/items/worlds_details.h"
#include "meta/gallery/gallery.h"
#include "meta/gallery/gallery_commands.h"
#include "meta/gallery/items_screenshots_taker.h"
#include "meta/inventory/inventory_manager.h"
#include "meta/shop/shop_view.h"
#include "meta/skins/marble_skin.h"
#include "meta/skins/settings_skin_setter.h"
#include "meta/worlds/world_gauge.h"
#include "meta/worlds/world_unlock.h"
#include "meta/worlds/worlds_commands.h"
#include "platform/core/command_table.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry_impl.h"
#include "platform/render/mesh.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

namespace mw {

namespace {

// The spring skin's body: a marble whose one blend shape squashes it against the board and widens
// it, so it bounces as it rolls.
void AddSpringMesh() {
    // One offset is pushed per vertex, in the order of the positions, so offset i belongs to
    // vertex i. At full weight a point at x = 1 moves to 1.25, and one at z = 1 moves to 0.55.
    std::shared_ptr<Mesh> mesh = MeshFactory::Sphere();
    BlendShape squash;
    squash.name = "squash";
    for (const glm::vec3& p : mesh->positions)
        squash.deltaPositions.push_back(glm::vec3(p.x * 0.25f, p.y * 0.25f, -p.z * 0.45f));
    mesh->blendShapes.push_back(std::move(squash));
    Meshes::Add("marble_spring", std::move(mesh));
}

}  // namespace

void RegisterMetaTypes() {
    RegisterTypes<InventoryManager, MarbleSkinScriptable, MarbleSkin, SettingsSkinSetter, ShopCell, ShopView,
                  WorldUnlock, WorldGauge, TriggerCapture, ItemsScreenshotsTaker, GalleryLevelScriptable,
                  GalleryLevel, Gallery>();
    AddSpringMesh();
}

namespace {

// Never returns without an inventory, so the commands can use the reference unchecked.
InventoryManager& RequireInventory() {
    InventoryManager* inventory = InventoryManager::Instance();
    if (!inventory) throw CommandError("no InventoryManager in the scene");
    return *inventory;
}

// Returns a non-null item or throws. A request without "label" searches for the empty string; a
// label that is not a JSON string makes the library's value() throw its own type error instead of
// using the fallback.
AssetRef<ItemObject> RequireItem(InventoryManager& inventory, const nlohmann::json& request) {
    const std::string label = request.value("label", std::string());
    for (const AssetRef<ItemObject>& item : inventory.galleryObjects)
        if (item && item->label == label) return item;
    throw CommandError("no catalogue item labelled \"" + label + "\"");
}

// The braces form a JSON object because each inner pair starts with a string. The unlocked and
// selected values are asked afresh from the inventory, so a call made after a change reports the
// new state.
nlohmann::json ItemJson(const InventoryManager& inventory, const ItemObject& item) {
    return {{"label", item.label},
            {"itemType", item.itemType},
            {"category", item.galleryCategory},
            {"price", item.price},
            {"buyingType", EnumNames<BuyingType>::names[static_cast<int>(item.buyingType)]},
            {"unlocked", inventory.ItemIsUnlocked(item)},
            {"selected", inventory.ItemIsSelected(item)}};
}

ShopView& RequireShop() {
    ShopView* shop = ShopView::Instance();
    if (!shop) throw CommandError("no ShopView in the scene");
    return *shop;
}

// Describes what the shop shows rather than what the catalogue holds: the price is the badge's
// text, and it is null while the badge is hidden or has no label.
nlohmann::json ShopJson(const ShopView& shop) {
    nlohmann::json cells = nlohmann::json::array();
    for (const Ref<ShopCell>& ref : shop.Cells()) {
        const ShopCell* cell = ref.Get();
        // A cell without an item is written as null instead of being left out, so a position in
        // this array is the same index that "press_shop_cell" accepts.
        if (!cell || !cell->Item()) {
            cells.push_back(nullptr);
            continue;
        }
        const bool priced = cell->priceGroup.Get() && cell->priceGroup.Get()->ActiveSelf();
        cells.push_back(
            {{"label", cell->Item()->label},
             {"available", cell->Available()},
             {"selected", cell->IsSelected()},
             {"price", priced && cell->priceText.Get() ? nlohmann::json(cell->priceText.Get()->Text())
                                                       : nlohmann::json()}});
    }
    return {{"open", shop.Opened()},
            {"tab", shop.SelectedTab()},
            {"categories", shop.Categories()},
            {"cells", cells},
            {"preview", shop.PreviewItem() ? nlohmann::json(shop.PreviewItem()->label) : nlohmann::json()}};
}

}  // namespace

// Adds the world and gallery commands through their own functions, then the inventory and shop
// commands. The objects are looked up inside the handlers, at the time of a request, so
// registration needs no scene.
void RegisterMetaCommands() {
    RegisterWorldCommands();
    RegisterGalleryCommands();
    CommandTable& table = CommandTable::Global();
    table.Add(
        "read_inventory",
        "the catalogue (label, kind, category, price, buying type, unlocked, selected), the selected item "
        "of each kind and the tasting index",
        [](Engine&, const nlohmann::json&) -> nlohmann::json {
            InventoryManager& inventory = RequireInventory();
            nlohmann::json items = nlohmann::json::array();
            // Empty catalogue entries are skipped here, so positions in "items" can differ from
            // positions in galleryObjects.
            for (const AssetRef<ItemObject>& item : inventory.galleryObjects)
                if (item) items.push_back(ItemJson(inventory, *item));
            nlohmann::json selected = nlohmann::json::object();
            // This goes through GetSelectedItem, which falls back to the default item. On a fresh
            // store it can name a ball whose own "selected" value in the list above is false,
            // since that one compares with the stored label.
            for (const char* kind : {ItemObject::kBall, ItemObject::kBackground}) {
                AssetRef<ItemObject> item = inventory.GetSelectedItem(kind);
                selected[kind] = item ? nlohmann::json(item->label) : nlohmann::json();
            }
            return {{"items", items}, {"selected", selected}, {"tasting", inventory.TastingIndex()}};
        });
    table.Add("open_shop", "opens the shop", [](Engine&, const nlohmann::json&) -> nlohmann::json {
        ShopView& shop = RequireShop();
        shop.Show();
        return ShopJson(shop);
    });
    table.Add("close_shop", "leaves the shop (its close control)",
              [](Engine&, const nlohmann::json&) -> nlohmann::json {
                  ShopView& shop = RequireShop();
                  shop.GoHome();
                  return ShopJson(shop);
              });
    table.Add("read_shop",
              "the shop: open, tab, categories, cells (label, available, selected, price badge), preview",
              [](Engine&, const nlohmann::json&) -> nlohmann::json { return ShopJson(RequireShop()); });
    table.Add("press_shop_tab", "{index}: the tab control", [](Engine&, const nlohmann::json& request) {
        ShopView& shop = RequireShop();
        // A request without "index" picks tab 0.
        shop.SelectTab(request.value("index", 0));
        return ShopJson(shop);
    });
    // An "index" takes precedence over a "label" when both are sent. An index outside the cells
    // leaves the pointer null and ends in the same error as an unknown label.
    table.Add("press_shop_cell", "{label} or {index}: taps a cell as the player would",
              [](Engine&, const nlohmann::json& request) -> nlohmann::json {
                  ShopView& shop = RequireShop();
                  // The player cannot tap a cell of a closed shop, so the command refuses this as
                  // well.
                  if (!shop.Opened()) throw CommandError("the shop is not open");
                  const auto& cells = shop.Cells();
                  ShopCell* cell = nullptr;
                  if (request.contains("index")) {
                      const int i = request.value("index", -1);
                      if (i >= 0 && i < static_cast<int>(cells.size()))
                          cell = cells[static_cast<std::size_t>(i)].Get();
                  } else {
                      const std::string label = request.value("label", std::string());
                      for (const Ref<ShopCell>& c : cells)
                          if (c && c->Item() && c->Item()->label == label) cell = c.Get();
                  }
                  if (!cell) throw CommandError("no such shop cell");
                  // The press goes through the button's click, so the handlers subscribed to it
                  // run as for a tap; a cell without a Button is left unpressed and the reply
                  // shows the shop unchanged.
                  if (Button* b = cell->Owner().GetComponent<Button>()) b->Click();
                  return ShopJson(shop);
              });
    // Only the item's stored record is written: no coins are taken and the selection stays as it
    // was.
    table.Add("unlock_item", "{label}: unlocks a catalogue item", [](Engine&, const nlohmann::json& request) {
        InventoryManager& inventory = RequireInventory();
        AssetRef<ItemObject> item = RequireItem(inventory, request);
        inventory.UnlockItem(*item);
        return ItemJson(inventory, *item);
    });
    table.Add("select_item", "{label}: selects a catalogue item (unlocked or not)",
              [](Engine&, const nlohmann::json& request) {
                  InventoryManager& inventory = RequireInventory();
                  AssetRef<ItemObject> item = RequireItem(inventory, request);
                  // The false keeps driver selections out of the analytics events.
                  inventory.SelectItem(*item, false);
                  return ItemJson(inventory, *item);
              });
}

}  // namespace mw
