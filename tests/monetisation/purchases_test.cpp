// The purchase manager and the No-Ads offers over the simulated store: buying, the purchase events,
// refused and failed purchases, restores, a purchase handed over again after a crash, and what the
// two No-Ads offers do.
#include <gtest/gtest.h>

#include "monetisation/monetisation_fixture.h"
#include "monetisation/purchases/iap_manager.h"
#include "monetisation/purchases/no_ads_manager.h"
#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_group.h"

namespace mw::test {
namespace {

using BaseTemplate::IAPItem;
using BaseTemplate::IAPManager;

// Every object gets a height of 40 and differs only in x, which lets the centring test show that a
// move changes x and leaves y alone.
nlohmann::json RectObject(const std::string& name, float x,
                          nlohmann::json components = nlohmann::json::array()) {
    return {{"name", name},
            {"transform", {{"type", "RectTransform"}, {"AnchoredPosition", {x, 40}}}},
            {"components", std::move(components)}};
}

// Adds a store with four products to the entry scene and a No-Ads panel to the first level scene.
class PurchasesTest : public MonetisationTest {
  protected:
    // Runs after the base constructor, so the entry and level_a scenes written here replace the
    // plain ones. The assets, the listing and the scenes must exist before a test loads anything,
    // as the scenes refer to them by path.
    PurchasesTest() {
        for (auto [name, type] : {std::pair{"no_ads", "NonConsumable"},
                                  {"no_ads_premium", "NonConsumable"},
                                  {"ball_epic_premium", "NonConsumable"},
                                  {"coins_small", "Consumable"}})
            WriteAsset(std::string("data/iap/") + name, {{"type", "IAPItem"},
                                                         {"ItemName", name},
                                                         {"AndroidID", std::string("android.") + name},
                                                         {"AppleID", std::string("apple.") + name},
                                                         {"ProductType", type}});
        ProductMetadata price;
        price.localizedPrice = 2.99;
        price.isoCurrencyCode = "EUR";
        price.localizedTitle = "No Ads";
        // The price label, the business event and the attribution event are all checked against
        // this one listing of 2.99 EUR.
        services().SimulatedStore().SetListing("no_ads", price);
        nlohmann::json items = nlohmann::json::array();
        for (const char* name : {"no_ads", "no_ads_premium", "ball_epic_premium", "coins_small"})
            items.push_back({{"asset", std::string("data/iap/") + name}});
        // References are paths from a root object: "Store/Spinner" resolves because the spinner is
        // added below as a child of Store.
        nlohmann::json manager = {{"type", "KVIAPManager"},
                                  {"_items", items},
                                  {"_spinnerCanvas", {{"ref", "Store/Spinner"}, {"component", "UIGroup"}}}};
        nlohmann::json store = RectObject("Store", 0, nlohmann::json::array({manager}));
        store["children"] = nlohmann::json::array({RectObject("Spinner", 0, {{{"type", "UIGroup"}}})});
        WriteEntry(nlohmann::json::array({store}));
        // A level scene with the No-Ads panel.
        nlohmann::json panel = RectObject("Panel", 0, {{{"type", "UIGroup"}}});
        // The two offers sit at -240 and 240, either side of the centre. Standard also carries the
        // Label that _noAdsPriceLabel points to.
        panel["children"] = {RectObject("Standard", -240, {{{"type", "Label"}}}), RectObject("Premium", 240)};
        nlohmann::json holder =
            RectObject("NoAds", 0,
                       {{{"type", "KVNoAdsManager"},
                         {"_canvas", {{"ref", "NoAds/Panel"}, {"component", "UIGroup"}}},
                         {"_noAds", {{"ref", "NoAds/Panel/Standard"}}},
                         {"_premiumNoAds", {{"ref", "NoAds/Panel/Premium"}}},
                         {"_noAdsPriceLabel", {{"ref", "NoAds/Panel/Standard"}, {"component", "Label"}}},
                         {"_noAdsItem", {{"asset", "data/iap/no_ads"}}},
                         {"_noAdsPremiumItem", {{"asset", "data/iap/no_ads_premium"}}}}});
        holder["children"] = {panel};
        nlohmann::json level = LevelObjects();
        // The panel is added to the usual level objects, so level_a still works as an ordinary
        // level for the ads manager.
        level.push_back(holder);
        WriteScene("scenes/level_a", level);
    }

    // Entry scene, the store ready, then the level scene with the panel.
    void StartLevel() {
        // The entry scene has to come first: it creates the ads manager and the store, which must
        // still be there when the level's panel looks for them.
        StartEntry();
        Load(1);
        Step();
    }
    IAPManager& Store() {
        IAPManager* store = IAPManager::Instance();
        EXPECT_NE(store, nullptr);
        return *store;
    }
    BaseTemplate::NoAdsManager& Panel() {
        auto* panel = BaseTemplate::NoAdsManager::Instance();
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    // Looks at the canvas object's own active flag, which is how the panel is opened and closed.
    bool PanelShown() { return Panel()._canvas->Owner().ActiveSelf(); }
    int Coins() { return prefs().GetInt("Currency", 0); }
};

// Follows one purchase from the button to its effects: the stored flag, the closed panel, the
// hidden banner, the three analytics records and the interstitial refused afterwards.
TEST_F(PurchasesTest, TheStandardOfferRemovesInterstitialsAndTheBanner) {
    prefs().SetInt("LEVEL_ID", 5);
    StartLevel();
    EXPECT_EQ(Panel()._noAdsPriceLabel->Text(), "2.99 \u20ac") << "the price the store answered";
    EXPECT_TRUE(Ads().IsBannerVisible());
    Panel().Open();
    StepSeconds(0.5);
    // The outcome is scripted before the button is pressed, so the store answers by itself and no
    // confirmation dialog has to be pressed.
    services().SimulatedStore().ScriptPurchase(PurchaseOutcome::Confirm);
    Panel().NoAdsButtonCallBack();
    // Still running right after the press: the purchase is settled in later frames, so nothing
    // below may be checked before the wait.
    EXPECT_TRUE(Store().OnPurchase());
    EXPECT_TRUE(Store()._spinnerCanvas->Owner().ActiveSelf()) << "the spinner shows while the store works";
    StepSeconds(1);

    EXPECT_EQ(prefs().GetInt("bg_no_ads", 0), 1);
    EXPECT_EQ(prefs().GetInt("bg_no_ads_premium", 0), 0);
    EXPECT_FALSE(PanelShown()) << "the panel closed";
    EXPECT_FALSE(Store()._spinnerCanvas->Owner().ActiveSelf());
    EXPECT_FALSE(Ads().IsBannerVisible());
    const auto design = AnalyticsEvents("design");
    EXPECT_TRUE(
        std::any_of(design.begin(), design.end(), [](auto& e) { return e["name"] == "NoAds:Standard"; }));
    const auto business = AnalyticsEvents("business");
    ASSERT_EQ(business.size(), 1u);
    // The business event carries whole cents, 2.99 becoming 299, while the attribution event
    // further down carries the price as the text "2.99".
    EXPECT_EQ(business[0]["amount"], 299) << "2.99 in cents, not 298";
    EXPECT_EQ(business[0]["currency"], "EUR");
    EXPECT_EQ(business[0]["itemId"], "no_ads");
    const auto attribution = Recorded("attribution");
    ASSERT_EQ(attribution.size(), 1u);
    EXPECT_EQ(attribution[0]["values"]["revenue"], "2.99");
    EXPECT_EQ(attribution[0]["values"]["quantity"], "1");

    // At 45 s with LEVEL_ID 5 the cooldown and level rules would both pass, so the refusal comes
    // from the purchase.
    StepUntil(45);
    CallbackLog is;
    EXPECT_FALSE(Ads().ShowIS(is.Callback(), "EndOfLevels"));
    // Loading the level again brings a new panel, and the three frames give its physics step time
    // to run before the banner is read.
    Load(1);
    Step(3);
    EXPECT_FALSE(Ads().IsBannerVisible()) << "the panel's physics step keeps the banner away after a load";
}

// Premium sets both No-Ads flags and adds a one-time gift of coins and a ball. NoAdsPremiumApplied
// records that the gift was given, so applying the offer again keeps its rules without paying
// twice.
TEST_F(PurchasesTest, ThePremiumGiftIsGrantedOnceAcrossRestores) {
    prefs().SetInt("Currency", 120);
    StartLevel();
    services().SimulatedStore().ScriptPurchase(PurchaseOutcome::Confirm);
    Panel().PremiumNoAdsButtonCallBack();
    StepSeconds(1);
    EXPECT_EQ(prefs().GetInt("bg_no_ads", 0), 1);
    EXPECT_EQ(prefs().GetInt("bg_no_ads_premium", 0), 1);
    EXPECT_EQ(prefs().GetInt("NoAdsPremiumApplied", 0), 1);
    // 120 coins at the start plus the gift of 10000.
    EXPECT_EQ(Coins(), 10120);
    EXPECT_EQ(prefs().GetInt("ball_epic_premium_unlocked", 0), 1);
    EXPECT_EQ(prefs().GetString("ball_selected", ""), "ball_epic_premium");
    // This ball was never bought in the store, so its ownership comes from the premium offer and
    // not from a receipt.
    EXPECT_TRUE(Store().GetItem("ball_epic_premium")->Owned()) << "ownership forced by the game";
    EXPECT_FALSE(Ads().IsBannerVisible());

    // The receipt comes back with a restore; the next scene's panel re-applies the offer.
    CallbackLog restore;
    Store().RestorePurchases(restore.Callback());
    StepSeconds(1);
    EXPECT_EQ(restore.value, true);
    EXPECT_TRUE(Store().GetItem("no_ads_premium")->Owned());
    // The reload is what puts the gift at risk: a new panel finds the premium item owned and
    // applies it once more.
    Load(1);
    Step(3);
    EXPECT_EQ(Coins(), 10120) << "no second gift";
    EXPECT_EQ(prefs().GetInt("bg_no_ads_premium", 0), 1);
}

// The flag is stored before the level loads, as if Standard had been bought in an earlier session.
// Opening the panel then hides Standard and moves Premium from x 240 to 0.
TEST_F(PurchasesTest, WithStandardOwnedThePremiumOfferShowsAloneAndCentred) {
    prefs().SetInt("bg_no_ads", 1);
    StartLevel();
    Panel().Open();
    StepSeconds(0.5);
    EXPECT_TRUE(PanelShown());
    EXPECT_FALSE(Panel()._noAds->Owner().ActiveSelf());
    EXPECT_TRUE(Panel()._premiumNoAds->Owner().ActiveSelf());
    EXPECT_EQ(Panel()._premiumNoAds->AnchoredPosition(), glm::vec2(0, 40)) << "centred, its height kept";
}

// Contrasts two ways to fail: an unknown product is turned down inside BuyItem, with its answer
// ready on return, while a cancelled one goes to the store and is answered some frames later.
TEST_F(PurchasesTest, RefusedAndFailedPurchasesAnswerFalse) {
    StartLevel();
    LogCapture log;
    CallbackLog unknown;
    Store().BuyItem("gold_bars", unknown.Callback());
    EXPECT_EQ(unknown.value, false) << "refused at once";
    EXPECT_TRUE(log.Contains("BuyProductID FAIL. Not initialized . "));
    EXPECT_FALSE(Store()._spinnerCanvas->Owner().ActiveSelf()) << "no spinner for a refused purchase";

    IAPItem* failed = nullptr;
    // The failure event reports which item failed, next to the buyer's own callback; both must
    // fire for the cancelled purchase.
    Store().OnPurchaseFailedEvent().Subscribe([&](IAPItem* item) { failed = item; });
    services().SimulatedStore().ScriptPurchase(PurchaseOutcome::Cancel);
    CallbackLog cancelled;
    Store().BuyItem("coins_small", cancelled.Callback());
    StepSeconds(1);
    EXPECT_EQ(cancelled.value, false);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->ItemName, "coins_small");
    EXPECT_FALSE(Store().OnPurchase());
    EXPECT_FALSE(Store()._spinnerCanvas->Owner().ActiveSelf());
    // Neither failure may be booked as revenue.
    EXPECT_TRUE(AnalyticsEvents("business").empty());
}

// A dropped request is not the same as a refused one: its callback is never called, not even with
// false, and the purchase already running carries on undisturbed.
TEST_F(PurchasesTest, ASecondPurchaseWhileOneRunsIsDropped) {
    StartLevel();
    LogCapture log;
    CallbackLog first, second;
    Store().BuyItem("coins_small", first.Callback());
    Store().BuyItem("no_ads", second.Callback());
    EXPECT_TRUE(log.Contains("IAPManager : already on purchase."));
    // No outcome was scripted here, so the store waits at its dialog until the first button
    // confirms. That keeps the first purchase open while the second is tried.
    ASSERT_TRUE(services().PressButton(0)) << "the store's confirmation dialog";
    StepSeconds(1);
    EXPECT_EQ(first.value, true);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(prefs().GetInt("bg_no_ads", 0), 0);
}

// The failure is scripted ahead of the request. The caller still gets an answer, false, so it is
// not left waiting.
TEST_F(PurchasesTest, AFailedRestoreAnswersFalse) {
    StartLevel();
    services().SimulatedStore().ScriptRestoreFailure();
    LogCapture log;
    CallbackLog restore;
    Store().RestorePurchases(restore.Callback());
    StepSeconds(1);
    EXPECT_EQ(restore.value, false);
    EXPECT_TRUE(log.Contains("IAPManager : unable to restore IAPs."));
}

// Calls ProcessPurchase directly with a product that matches none of the four items. It must still
// return Complete, or the store would keep the transaction unfinished; it is logged by its store
// id and books no revenue.
TEST_F(PurchasesTest, APurchaseForNoRecordIsStillCompleted) {
    StartLevel();
    LogCapture log;
    Product stranger;
    stranger.id = "stranger";
    stranger.storeSpecificId = "android.stranger";
    EXPECT_EQ(Store().ProcessPurchase(stranger), PurchaseProcessingResult::Complete);
    EXPECT_TRUE(log.Contains("android.stranger"));
    EXPECT_TRUE(AnalyticsEvents("business").empty());
}

// After a crash the store hands an unfinished purchase over again. Whether it is granted depends on
// whether the game had already granted it (and saved that) before the crash.
struct RedeliveryCase {
    const char* name;
    // When true, the transaction id is already in the stored list of granted ones before the store
    // starts.
    bool grantedBeforeTheCrash;
};

class PurchaseRedelivery : public PurchasesTest, public ::testing::WithParamInterface<RedeliveryCase> {};

// Puts an unfinished transaction sim-7 into the store's save file and starts the game on it. In
// both cases the store must end with nothing unfinished and the id must be in the granted list;
// what differs is the business event, one for a new grant and none for a repeated one.
TEST_P(PurchaseRedelivery, GrantsAPurchaseExactlyOnce) {
    TempDir data;
    data.WriteJson(
        "purchases.json",
        {{"nextTransaction", 8},
         {"receipts", nlohmann::json::array()},
         {"unfinished", {{{"product", "coins_small"}, {"transaction", "sim-7"}, {"pending", false}}}}});
    // The list also holds sim-3, so the id has to be found among others and not just as the sole
    // entry.
    if (GetParam().grantedBeforeTheCrash) prefs().SetString(IAPManager::kGrantedKey, R"(["sim-3", "sim-7"])");
    // The store is set up again from the prepared folder before the entry scene starts, because
    // the purchase manager receives the unfinished purchase during that start.
    services().Init(data.Path());
    StartEntry();
    EXPECT_EQ(AnalyticsEvents("business").size(), GetParam().grantedBeforeTheCrash ? 0u : 1u);
    EXPECT_TRUE(services().SimulatedStore().UnfinishedTransactions().empty()) << "finished either way";
    EXPECT_NE(prefs().GetString(IAPManager::kGrantedKey, "").find("sim-7"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, PurchaseRedelivery,
                         ::testing::Values(RedeliveryCase{"NotYetGranted", false},
                                           RedeliveryCase{"AlreadyGranted", true}),
                         [](const ::testing::TestParamInfo<RedeliveryCase>& info) {
                             // Names each test after its case, so a failure tells which side of
                             // the crash went wrong.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace mw::test
