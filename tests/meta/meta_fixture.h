#pragma once
// Scaffolding for the meta game's tests: the framework fixture with the meta types, a small
// catalogue written as data assets, and a stand-in store whose ownership the test sets.
#include <map>
#include <string>

#include "framework/framework_fixture.h"
#include "framework/roles/purchases_roles.h"
#include "meta/inventory/inventory_manager.h"
#include "meta/meta_registry.h"

namespace mw::test {

// Answers the purchases role from plain public fields, so a test sets ownership directly and sees
// which products were asked for.
class FakeStore : public Component, public IPurchases {
    MW_COMPONENT(FakeStore, Component)
  public:
    static void Describe(TypeBuilder<FakeStore>&) {}
    std::map<std::string, bool> owned{{"ball_epic_premium", false}};  // product name -> owned
    std::vector<std::string> bought;
    // Holds the callback of the latest purchase. It is not called here: the test decides when, and
    // with what result, the purchase ends, and another BuyItem replaces it.
    PurchaseCallback pending;
    void BuyItem(std::string_view name, PurchaseCallback callback) override {
        bought.emplace_back(name);
        pending = std::move(callback);
    }
    void RestorePurchases(RestoreCallback) override {}
    bool IsInitialized() const override { return true; }
    // A name missing from the map is an unknown product and gives no value, which differs from a
    // known product that is not owned.
    std::optional<ProductInfo> GetProduct(std::string_view name) const override {
        auto it = owned.find(std::string(name));
        if (it == owned.end()) return std::nullopt;
        ProductInfo p;
        p.name = std::string(name);
        p.owned = it->second;
        p.initialized = true;
        return p;
    }
    // Only flips products already in the map; an unknown name returns false and adds no entry.
    bool ForceOwnership(std::string_view name) override {
        auto it = owned.find(std::string(name));
        if (it == owned.end()) return false;
        it->second = true;
        return true;
    }
};

class MetaTest : public FrameworkTest {
  protected:
    // Scenes and assets name their types as strings, so the types are registered before a test
    // loads its first scene.
    MetaTest() {
        RegisterMetaTypes();
        RegisterTypes<FakeStore>();
    }

    // label, kind, price, buying type, category; product = label for IAP items.
    void WriteItem(const std::string& label, const std::string& kind, int price, const std::string& buying,
                   const std::string& category = "") {
        // Without a category the item goes into the one named after its kind.
        nlohmann::json item = {
            {"type", "ItemObject"}, {"label", label},
            {"itemType", kind},     {"galleryCategory", category.empty() ? kind : category},
            {"price", price},       {"buyingType", buying}};
        // The product carries the item's label, which is why the store's map is keyed by
        // "ball_epic_premium".
        if (buying == "IAP") item["iapitem"] = label;
        WriteAsset("items/" + label, item);
    }
    // Keeps the order and any repeated label, because tests rely on both: the order settles price
    // ties, and a repeat is reported as bad data.
    static nlohmann::json Refs(const std::vector<std::string>& labels) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& l : labels) out.push_back({{"asset", "items/" + l}});
        return out;
    }
    // The standard small catalogue: free defaults of each kind, coin, video and money items.
    std::vector<std::string> StandardCatalogue() {
        // The prices are chosen for the cheapest-item test: bg_b is lowest at 150, ball_b and
        // ball_c tie at 200, and ball_a follows at 300. The video and money items cost 0, so only
        // their buying type tells them from a free default.
        WriteItem("ball_default", "ball", 0, "Currency");
        WriteItem("ball_a", "ball", 300, "Currency");
        WriteItem("ball_b", "ball", 200, "Currency");
        WriteItem("ball_c", "ball", 200, "Currency");
        WriteItem("ball_rv", "ball", 0, "RV");
        WriteItem("ball_epic_premium", "ball", 0, "IAP");
        WriteItem("bg_default", "background", 0, "Currency");
        WriteItem("bg_b", "background", 150, "Currency");
        return {"ball_default",      "ball_a",     "ball_b", "ball_c", "ball_rv",
                "ball_epic_premium", "bg_default", "bg_b"};
    }
    nlohmann::json InventoryObject(const std::vector<std::string>& catalogue,
                                   const std::vector<std::string>& winscreen = {}) {
        return {{"name", "Inventory"},
                {"components",
                 {{{"type", "InventoryManager"},
                   {"galleryObjects", Refs(catalogue)},
                   {"winscreenUnlockableObjects", Refs(winscreen)}}}}};
    }
    nlohmann::json StoreObject() { return {{"name", "Store"}, {"components", {{{"type", "FakeStore"}}}}}; }
    InventoryManager& Inventory() {
        InventoryManager* inv = InventoryManager::Instance();
        EXPECT_NE(inv, nullptr);
        return *inv;
    }
    // Needs a loaded scene that contains StoreObject().
    FakeStore& Store() { return *engine->FindAny<FakeStore>(); }
    AssetRef<ItemObject> Item(const std::string& label) {
        return engine->Assets().Load<ItemObject>("items/" + label);
    }
    // Returns the names of the recorded design events in the order recorded, leaving out other
    // kinds of analytics events.
    std::vector<std::string> DesignEvents() {
        std::vector<std::string> out;
        for (auto& e : Recorded("analytics"))
            if (e.value("event", "") == "design") out.push_back(e.value("name", ""));
        return out;
    }
};

}  // namespace mw::test
