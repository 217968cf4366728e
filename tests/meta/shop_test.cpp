/*
 * Drives the shop view through a scene loaded from JSON: a tap goes in through ItemClicked, and
 * the result is read back from preferences, the inventory, the cell marks and the recorded
 * analytics events. The fixture builds and loads the scene before a test body runs. Coin purchases
 * settle within the tap, while videos and money purchases leave a callback pending until the test
 * delivers a result. Table tests run their cases in one scene, so each case first resets the
 * stored state and closes the shop at its end.
 */
#include <gtest/gtest.h>

#include "framework/roles/ad_roles.h"
#include "meta/shop/shop_view.h"
#include "meta_fixture.h"
#include "platform/render/render_types.h"
#include "platform/ui/ui_types.h"

namespace mw::test {
namespace {

// Rewarded videos whose outcome the test gives once the video "ends".
class FakeAds : public Component, public IRewardedAds {
    MW_COMPONENT(FakeAds, Component)
  public:
    static void Describe(TypeBuilder<FakeAds>&) {}
    // Holds the callback from ShowRV until End. While it is set, IsPlayingAd reports a running
    // video.
    AdCallback pending;
    bool ShowRV(AdCallback callback, std::string_view) override {
        pending = std::move(callback);
        return true;
    }
    bool IsRVAvailable() const override { return true; }
    bool IsPlayingAd() const override { return static_cast<bool>(pending); }
    // Empties the field before running the callback, so code inside the callback sees no playing
    // ad and may start another video without losing it. The explicit null matters because a move
    // alone need not leave the source empty. A second End in a row does nothing.
    void End(bool watched) {
        AdCallback c = std::move(pending);
        pending = nullptr;
        if (c) c(watched);
    }
};

class ShopTest : public MetaTest {
  protected:
    ShopTest() {
        RegisterRenderTypes();
        RegisterUiTypes();
        // The scene below names FakeAds by its type string, so the type is registered before Load.
        RegisterTypes<FakeAds>();
        assets.WriteJson("prefabs/cell.prefab.json",
                         {{"name", "Cell"},
                          {"components", {{{"type", "ShopCell"}, {"selected", {{"ref", "Sel"}}}}}},
                          {"children", {{{"name", "Sel"}}}}});
        StandardCatalogue();
        WriteScene(
            "scenes/level",
            nlohmann::json::array({StoreObject(),
                                   {{"name", "Ads"}, {"components", {{{"type", "FakeAds"}}}}},
                                   InventoryObject(StandardCatalogue()),
                                   {{"name", "Shop"},
                                    {"components",
                                     {{{"type", "ShopView"},
                                       {"_shopGrids",
                                        {{{"ref", "Shop/Grid0"}, {"component", "RectTransform"}},
                                         {{"ref", "Shop/Grid1"}, {"component", "RectTransform"}}}},
                                       {"_shopCellPrefab", {{"asset", "prefabs/cell"}}}}}},
                                    {"children",
                                     {{{"name", "Grid0"}, {"transform", {{"type", "RectTransform"}}}},
                                      {{"name", "Grid1"}, {"transform", {{"type", "RectTransform"}}}}}}}}));
        Load("scenes/level");
        Step();
    }
    ShopView& Shop() { return *ShopView::Instance(); }
    // Returns null when no cell carries the label. Empty references and cells without an item are
    // skipped.
    ShopCell* Cell(const std::string& label) {
        for (const Ref<ShopCell>& c : Shop().Cells())
            if (c && c->Item() && c->Item()->label == label) return c.Get();
        return nullptr;
    }
};

// No cell is tapped here, so both selections must come about without one. Two openings give three
// events, because Shop:FirstOpened accompanies only the first.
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
    // unlockedAfter is also the expected selection: a bought or owned item ends up selected, a
    // refused one does not.
    struct Case {
        const char* label;
        int coins;
        bool owned;
        bool unlockedAfter;
        int coinsAfter;
        std::vector<std::string> events;
    };
    // The first two rows sit on the price boundary of ball_a: 300 coins buy it and leave 0, while
    // 299 are one short and stay untouched. The third row owns the item, so having no coins does
    // not matter.
    const std::vector<Case> cases = {
        {"ball_a", 300, false, true, 0, {"Shop:Buying:Currency:ball_a"}},
        {"ball_a", 299, false, false, 299, {}},
        {"ball_a", 0, true, true, 0, {"Shop:Select:ball_a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " coins " + std::to_string(c.coins));
        // Clears the unlock, selection and coins left by the previous case. Without it the 299 row
        // would find ball_a already owned from the 300 row.
        prefs().DeleteAll();
        prefs().SetInt("Currency", c.coins);
        if (c.owned) Inventory().UnlockItem(*Item(c.label));
        Shop().Show();
        // Show sends opening events of its own. Clearing after it leaves only what the tap sends.
        services().FindRecorder("analytics")->Clear();
        Shop().ItemClicked(Cell(c.label), Item(c.label), true);
        EXPECT_EQ(Inventory().ItemIsUnlocked(*Item(c.label)), c.unlockedAfter);
        EXPECT_EQ(prefs().GetInt("Currency"), c.coinsAfter);
        EXPECT_EQ(DesignEvents(), c.events);
        EXPECT_EQ(Inventory().ItemIsSelected(*Item(c.label)), c.unlockedAfter);
        Shop().GoHome();
    }
}

// Video and money cells unlock only on a watched video or a confirmed purchase; otherwise the
// stored selection stays and its mark is back at once.
TEST_F(ShopTest, VideoAndMoneyCellsUnlockOnlyOnSuccess) {
    struct Case {
        const char* label;
        bool success;
        std::vector<std::string> events;
    };
    // A money purchase is logged even when it fails, so its event marks the attempt. The video
    // event appears only after a watched video.
    const std::vector<Case> cases = {
        {"ball_rv", true, {"Shop:Buying:RV:ball_rv"}},
        {"ball_rv", false, {}},
        {"ball_epic_premium", true, {"Shop:Buying:IAP:ball_epic_premium"}},
        {"ball_epic_premium", false, {"Shop:Buying:IAP:ball_epic_premium"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + (c.success ? " succeeded" : " failed"));
        prefs().DeleteAll();
        // This flag lives in the store fake and not in the preferences, so DeleteAll does not
        // reset it. The successful premium case would otherwise leak into the failing one.
        Store().owned["ball_epic_premium"] = false;
        Shop().Show();
        services().FindRecorder("analytics")->Clear();
        // Cells follow the catalogue: ball_default first, then ball_a, ball_b, ball_c, ball_rv, the premium.
        ShopCell* standard = Shop().Cells()[0].Get();
        // Counting from 0 in that order, ball_rv is cell 4 and the premium ball is cell 5.
        ShopCell* tapped = Shop().Cells()[std::string(c.label) == "ball_rv" ? 4 : 5].Get();
        ASSERT_TRUE(standard && tapped);
        Shop().ItemClicked(tapped, Item(c.label), true);
        EXPECT_FALSE(standard->IsSelected()) << "the marks wait for the result";
        const bool video = std::string(c.label) == "ball_rv";
        if (video) {
            engine->FindAny<FakeAds>()->End(c.success);
        } else {
            ASSERT_TRUE(Store().pending);
            auto callback = std::move(Store().pending);
            callback(c.success);
        }
        EXPECT_EQ(Inventory().ItemIsUnlocked(*Item(c.label)), c.success);
        EXPECT_EQ(Inventory().ItemIsSelected(*Item(c.label)), c.success);
        // The default ball's mark went off with the tap; it returns on failure and stays off when
        // the new item takes the selection.
        EXPECT_EQ(standard->IsSelected(), !c.success);
        EXPECT_EQ(DesignEvents(), c.events);
        if (video) EXPECT_EQ(prefs().GetInt("shop_buying_RV_cout"), c.success ? 1 : 0);
        if (!video) EXPECT_EQ(Store().owned["ball_epic_premium"], c.success) << "owned in this run";
        Shop().GoHome();
    }
}

// 9999 is the last price written in full and 10000 the first shortened one. 12345 shows as 12K,
// without its remaining 345.
TEST_F(ShopTest, PriceBadgeText) {
    for (auto [price, text] :
         std::vector<std::pair<int, std::string>>{{9999, "9999"}, {10000, "10K"}, {12345, "12K"}})
        EXPECT_EQ(ShopCell::PriceText(price), text);
}

}  // namespace
}  // namespace mw::test
