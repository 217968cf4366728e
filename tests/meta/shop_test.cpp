#include <gtest/gtest.h>

#include "meta/shop/shop_view.h"
#include "meta_fixture.h"
#include "platform/render/render_types.h"
#include "platform/ui/ui_types.h"

namespace mw::test {
namespace {

class ShopTest : public MetaTest {
  protected:
    ShopTest() {
        RegisterRenderTypes();
        RegisterUiTypes();
        assets.WriteJson("prefabs/cell.prefab.json",
                         {{"name", "Cell"},
                          {"components", {{{"type", "ShopCell"}, {"selected", {{"ref", "Sel"}}}}}},
                          {"children", {{{"name", "Sel"}}}}});
        StandardCatalogue();
        WriteScene("scenes/level",
                   nlohmann::json::array({StoreObject(),
                                          InventoryObject(StandardCatalogue()),
                                          {{"name", "Shop"},
                                           {"components",
                                            {{{"type", "ShopView"},
                                              {"_shopGrids",
                                               {{{"ref", "Shop/Grid0"}, {"component", "Transform"}},
                                                {{"ref", "Shop/Grid1"}, {"component", "Transform"}}}},
                                              {"_shopCellPrefab", {{"asset", "prefabs/cell"}}}}}},
                                           {"children", {{{"name", "Grid0"}}, {{"name", "Grid1"}}}}}}));
        Load("scenes/level");
        Step();
    }
    ShopView& Shop() { return *ShopView::Instance(); }
    ShopCell* Cell(const std::string& label) {
        for (const Ref<ShopCell>& c : Shop().Cells())
            if (c && c->Item() && c->Item()->label == label) return c.Get();
        return nullptr;
    }
};

TEST_F(ShopTest, FirstOpeningSelectsTheFreeDefaultsAndSendsTheOpeningEvents) {
    Shop().Show();
    Shop().GoHome();
    Shop().Show();
    EXPECT_EQ(prefs().GetString("ball_selected"), "ball_default");
    EXPECT_EQ(prefs().GetString("background_selected"), "bg_default");
    EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"Shop:FirstOpened", "Shop:Opened", "Shop:Opened"}));
    EXPECT_EQ(prefs().GetInt("shop_opened_count"), 2);
}

// Every tap outcome for coin items: enough coins buys at once, too few does nothing, owned selects.
TEST_F(ShopTest, CoinCellsBuyWhenAffordableAndSelectWhenOwned) {
    struct Case {
        const char* label;
        int coins;
        bool owned;
        bool unlockedAfter;
        int coinsAfter;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"ball_a", 300, false, true, 0, {"Shop:Buying:Currency:ball_a"}},
        {"ball_a", 299, false, false, 299, {}},
        {"ball_a", 0, true, true, 0, {"Shop:Select:ball_a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " coins " + std::to_string(c.coins));
        prefs().DeleteAll();
        prefs().SetInt("Currency", c.coins);
        if (c.owned) Inventory().UnlockItem(*Item(c.label));
        Shop().Show();
        services().FindRecorder("analytics")->Clear();
        Shop().ItemClicked(Cell(c.label), Item(c.label), true);
        EXPECT_EQ(Inventory().ItemIsUnlocked(*Item(c.label)), c.unlockedAfter);
        EXPECT_EQ(prefs().GetInt("Currency"), c.coinsAfter);
        EXPECT_EQ(DesignEvents(), c.events);
        EXPECT_EQ(Inventory().ItemIsSelected(*Item(c.label)), c.unlockedAfter);
        Shop().GoHome();
    }
}

TEST_F(ShopTest, PriceBadgeText) {
    for (auto [price, text] :
         std::vector<std::pair<int, std::string>>{{9999, "9999"}, {10000, "10K"}, {12345, "12K"}})
        EXPECT_EQ(ShopCell::PriceText(price), text);
}

}  // namespace
}  // namespace mw::test
