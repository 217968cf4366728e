#include <gtest/gtest.h>

#include "meta_fixture.h"
#include "platform/core/log.h"

namespace mw::test {
namespace {

class InventoryTest : public MetaTest {
  protected:
    // The labels must name items already written as assets, since the scene only refers to them.
    // StandardCatalogue() meets this by writing its files while the argument is evaluated, before
    // this body runs.
    void Start(const std::vector<std::string>& catalogue, const std::vector<std::string>& winscreen = {}) {
        WriteScene("scenes/level",
                   nlohmann::json::array({StoreObject(), InventoryObject(catalogue, winscreen)}));
        Load("scenes/level");
    }
};

// A selection is a stored label. IsAnyItemSelected asks whether a label is stored, while
// GetSelectedItem has to find an item for it, so a label that is no longer in the catalogue
// answers true to the first and yields the default from the second.
TEST_F(InventoryTest, FirstStartShowsDefaultsAndStaleLabelsFallBack) {
    Start(StandardCatalogue());
    InventoryManager& inv = Inventory();
    EXPECT_FALSE(inv.IsAnyItemSelected("ball"));
    ASSERT_TRUE(inv.GetSelectedItem("ball"));
    EXPECT_EQ(inv.GetSelectedItem("ball")->label, "ball_default");
    EXPECT_EQ(inv.GetSelectedItem("background")->label, "bg_default");
    // Asking writes nothing: the default is what the kind shows until the player picks.
    EXPECT_EQ(prefs().GetString("ball_selected"), "");

    prefs().SetString("ball_selected", "ball_removed_long_ago");
    EXPECT_TRUE(inv.IsAnyItemSelected("ball"));
    EXPECT_EQ(inv.GetSelectedItem("ball")->label, "ball_default");
    // The fallback is not written back, so the player's stored choice survives a catalogue that
    // lacks the item.
    EXPECT_EQ(prefs().GetString("ball_selected"), "ball_removed_long_ago");
}

// A default must be both free and of the Currency buying type: bg_paid fails on its price of 100,
// and bg_rv costs 0 but is bought by video. The background kind is therefore left without one.
TEST_F(InventoryTest, NoDefaultOfAKindIsReportedAndAnswersNothing) {
    WriteItem("ball_default", "ball", 0, "Currency");
    WriteItem("bg_paid", "background", 100, "Currency");
    WriteItem("bg_rv", "background", 0, "RV");
    Start({"ball_default", "bg_paid", "bg_rv"});
    // Created after the scene is loaded, so the messages checked below come from the two queries.
    LogCapture log;
    EXPECT_EQ(Inventory().GetSelectedItem("background"), nullptr);
    EXPECT_TRUE(log.Contains("Inventory manager : no default item of type background found."));
    EXPECT_EQ(Inventory().GetItemByName("nope"), nullptr);
    EXPECT_TRUE(log.Contains("InventoryManager :  cant find item with name : nope"));
}

// The flag decides whether the analytics event is sent, not whether the choice is stored or
// logged. Three calls thus give two log lines (ball_b once, bg_b once) and a single event, for
// ball_b.
TEST_F(InventoryTest, SelectingWritesTheKindsKeyAndSendsTheEventOnlyOnAChange) {
    Start(StandardCatalogue());
    InventoryManager& inv = Inventory();
    LogCapture log;
    inv.SelectItem(*Item("ball_b"), true);
    EXPECT_EQ(prefs().GetString("ball_selected"), "ball_b");
    EXPECT_TRUE(inv.ItemIsSelected(*Item("ball_b")));
    EXPECT_FALSE(inv.ItemIsSelected(*Item("ball_a")));
    inv.SelectItem(*Item("ball_b"), true);  // already selected: silent
    inv.SelectItem(*Item("bg_b"), false);   // logged, no event
    EXPECT_EQ(prefs().GetString("background_selected"), "bg_b");
    EXPECT_EQ(DesignEvents(), std::vector<std::string>{"Shop:Select:ball_b"});
    EXPECT_EQ(log.Count("Firing event : Shop:Select:"), 2);
}

// For an IAP item the store's ownership decides. Unlocking it still writes the preference, but the
// item counts as locked until the store says the product is owned; ball_a, a coin item, needs only
// the unlock.
TEST_F(InventoryTest, MoneyItemsAreUnlockedOnlyThroughTheirProduct) {
    Start(StandardCatalogue());
    InventoryManager& inv = Inventory();
    const ItemObject& premium = *Item("ball_epic_premium");
    inv.UnlockItem(premium);
    EXPECT_EQ(prefs().GetInt("ball_epic_premium_unlocked"), 1);
    EXPECT_FALSE(inv.ItemIsUnlocked(premium));
    Store().owned["ball_epic_premium"] = true;
    EXPECT_TRUE(inv.ItemIsUnlocked(premium));

    EXPECT_FALSE(inv.ItemIsUnlocked(*Item("ball_a")));
    inv.UnlockItem(*Item("ball_a"));
    EXPECT_TRUE(inv.ItemIsUnlocked(*Item("ball_a")));
}

TEST_F(InventoryTest, ThePremiumGiftRecordedByNoAdsForcesTheProductAtStart) {
    // Both values are set before the scene is loaded, because the inventory turns the recorded
    // gift into store ownership as it starts. Setting them afterwards would not test that step.
    prefs().SetInt("ball_epic_premium_unlocked", 1);
    prefs().SetString("ball_selected", "ball_epic_premium");
    WriteScene("scenes/level", nlohmann::json::array({StoreObject(), InventoryObject(StandardCatalogue())}));
    Load("scenes/level");
    EXPECT_TRUE(Store().owned["ball_epic_premium"]);
    EXPECT_TRUE(Inventory().ItemIsUnlocked(*Item("ball_epic_premium")));
    EXPECT_EQ(Inventory().GetSelectedItem("ball")->label, "ball_epic_premium");
}

// Unlocking the answer each time walks through the prices: 150, then 200 for ball_b, then 200 for
// ball_c. Of equal prices the one listed earlier in the catalogue wins.
TEST_F(InventoryTest, CheapestItemSkipsFreeVideoMoneyAndOwnedItemsAndKeepsTheFirstOfATie) {
    Start(StandardCatalogue());
    InventoryManager& inv = Inventory();
    // bg_b 150 is cheapest; ball_b and ball_c tie at 200 after it.
    ASSERT_TRUE(inv.GetCheapestItem());
    EXPECT_EQ(inv.GetCheapestItem()->label, "bg_b");
    inv.UnlockItem(*Item("bg_b"));
    EXPECT_EQ(inv.GetCheapestItem()->label, "ball_b");
    inv.UnlockItem(*Item("ball_b"));
    EXPECT_EQ(inv.GetCheapestItem()->label, "ball_c");
    inv.UnlockItem(*Item("ball_c"));
    // With ball_a at 300 owned too, what remains is the free defaults, the video item and the
    // money item, none of which counts as a coin purchase, so the answer is null.
    inv.UnlockItem(*Item("ball_a"));
    EXPECT_EQ(inv.GetCheapestItem(), nullptr);
}

TEST_F(InventoryTest, BadCatalogueDataIsReportedOnceAndLeavesStoredChoicesAlone) {
    WriteItem("ball_default", "ball", 0, "Currency");
    WriteItem("ball_neg", "ball", -50, "Currency");
    prefs().SetString("ball_selected", "ball_neg");
    // Must exist before the load, since the catalogue is checked while the inventory starts.
    LogCapture log;
    WriteScene("scenes/level",
               nlohmann::json::array({InventoryObject({"ball_default", "ball_default", "ball_neg"})}));
    Load("scenes/level");
    EXPECT_TRUE(log.Contains("two catalogue items carry the label \"ball_default\""));
    EXPECT_TRUE(log.Contains("item \"ball_neg\" has the price -50"));
    // A negative price is never offered as the cheapest buy (it would add coins).
    EXPECT_EQ(Inventory().GetCheapestItem(), nullptr);
    // The badly priced item stays the stored choice: reporting a data error must not cost the
    // player a selection.
    EXPECT_EQ(prefs().GetString("ball_selected"), "ball_neg");
}

// Tasting: start from a full gauge, keep by video, give back, and the switches that stop it.
TEST_F(InventoryTest, TastingStartsKeepsAndGivesBackTheEarlierSkin) {
    // The second list holds the skins that can be tasted, and a tasting index counts into it: 0 is
    // ball_a and 1 is ball_b. An index of -1 means that no tasting is running.
    Start(StandardCatalogue(), {"ball_a", "ball_b"});
    InventoryManager& inv = Inventory();
    // Gives the player a skin of their own, outside the tasting list, so that giving it back can
    // be told from falling back to the default.
    inv.SelectItem(*Item("ball_c"), false);

    // Not allowed: nothing happens.
    inv.TastingOnContinue(0);
    EXPECT_EQ(inv.TastingIndex(), -1);

    prefs().SetInt("allow_taste", 1);
    LogCapture log;
    // Starting stores the worn label (ball_c) under skin_before_tasting, then selects ball_b
    // without unlocking it. The same call made while a tasting runs ends that tasting instead.
    inv.TastingOnContinue(1);
    EXPECT_TRUE(log.Contains("Tasting skin :1"));
    EXPECT_EQ(inv.TastingIndex(), 1);
    EXPECT_EQ(prefs().GetString("skin_before_tasting"), "ball_c");
    EXPECT_EQ(prefs().GetString("ball_selected"), "ball_b");
    EXPECT_FALSE(inv.ItemIsUnlocked(*Item("ball_b")));
    EXPECT_EQ(inv.TastingOnGaugeSetup(), 1);

    // Continuing without the video gives back exactly the earlier skin.
    inv.TastingOnContinue(1);
    EXPECT_EQ(inv.TastingIndex(), -1);
    EXPECT_EQ(prefs().GetString("ball_selected"), "ball_c");

    // Kept by video: the gauge unlocked and selected it; tasting simply ends.
    inv.TastingOnContinue(0);
    // The tasting has already selected ball_a, so the unlock is all that is missing. TastingKept
    // then clears the index without restoring ball_c.
    inv.UnlockItem(*Item("ball_a"));
    inv.TastingKept();
    EXPECT_EQ(inv.TastingIndex(), -1);
    EXPECT_EQ(prefs().GetString("ball_selected"), "ball_a");

    // Cannon mode clears a tasting at set-up, gives back the skin worn before it, and starts none.
    inv.TastingOnContinue(1);
    EXPECT_EQ(prefs().GetString("ball_selected"), "ball_b");
    // The skin to give back is now ball_a, kept in the step above, and no longer ball_c.
    prefs().SetInt("cannon_mode", 1);
    EXPECT_EQ(inv.TastingOnGaugeSetup(), -1);
    EXPECT_EQ(inv.TastingIndex(), -1);
    EXPECT_EQ(prefs().GetString("ball_selected"), "ball_a");
    inv.TastingOnContinue(1);
    EXPECT_EQ(prefs().GetString("ball_selected"), "ball_a");
}

// The list has one entry, so the stored index 4 points past its end, as it could after the list
// was shortened. The tasting then ends as if refused: the index is cleared and ball_c is worn
// again.
TEST_F(InventoryTest, ATastingIndexOutsideTheListEndsWithTheEarlierSkin) {
    Start(StandardCatalogue(), {"ball_a"});
    prefs().SetInt("tasting_skin", 4);
    prefs().SetString("skin_before_tasting", "ball_c");
    prefs().SetString("ball_selected", "ball_a");
    EXPECT_EQ(Inventory().TastingOnGaugeSetup(), -1);
    EXPECT_EQ(Inventory().TastingIndex(), -1);
    EXPECT_EQ(prefs().GetString("ball_selected"), "ball_c");
}

}  // namespace
}  // namespace mw::test
