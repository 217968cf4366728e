/*
 * Runs the simulated store through start-up, purchases, restarts and damaged files, with a
 * Listener that turns its callbacks into short texts so that whole sequences can be compared. A
 * purchase goes from InitiatePurchase through a dialog or a scripted answer into a journalled
 * transaction, and reaches ProcessPurchase on a later frame. The listener's answer then finishes
 * the transaction or leaves it open. Restarts are played by building a new store on the same
 * folder, and time passes only when a test steps frames.
 */
#include "platform/services/simulated_purchasing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "service_test_support.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

// Logs entries such as "failed:no_ads:DuplicateTransaction". `answer` steers the store: Complete
// finishes the transaction, Pending keeps it open until ConfirmPendingPurchase. `last` is a copy
// taken during ProcessPurchase, so it still shows the receipt after the store has dropped its own.
struct Listener : IPurchaseListener {
    std::vector<std::string> log;
    PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;
    Product last;

    void OnInitialized() override { log.push_back("initialized"); }
    void OnInitializeFailed(InitializationFailureReason r) override {
        log.push_back(std::string("init_failed:") + ToString(r));
    }
    PurchaseProcessingResult ProcessPurchase(const Product& p) override {
        log.push_back("process:" + p.id);
        last = p;
        return answer;
    }
    void OnPurchaseFailed(const Product& p, PurchaseFailureReason r) override {
        log.push_back("failed:" + p.id + ":" + ToString(r));
    }
};

// The order counts, as one test reads Products()[0] as coins_small. The pair covers both product
// types, which differ in whether the receipt is kept after delivery.
std::vector<ProductDefinition> Catalogue() {
    return {{"coins_small", ProductType::Consumable, {{kGooglePlayStore, "com.game.coins"}}},
            {"no_ads",
             ProductType::NonConsumable,
             {{kGooglePlayStore, "com.game.noads"}, {kAppleAppStore, "ios.noads"}}}};
}

// The scheduler and the folder belong to the fixture and outlive the stores, so several calls to
// Start with the same folder within a test act as successive runs of the game.
class PurchasingTest : public ::testing::Test {
  protected:
    // A store on the data folder, initialised with the catalogue and `listener`.
    std::unique_ptr<SimulatedPurchasing> Start(Listener& l, std::filesystem::path folder) {
        auto store = std::make_unique<SimulatedPurchasing>(f.scheduler, nullptr, std::move(folder),
                                                           SimulatedPurchasing::Settings{});
        // The store calls back into `l` later, so the listener must outlive it. The tests declare
        // the listener first, which makes the store go first.
        store->Initialize(Catalogue(), l);
        // Longer than the default start-up delay, so the "initialized" callback has already
        // arrived when the store is returned.
        f.Seconds(0.6);
        return store;
    }
    // Counts files by prefix, whatever follows it; each match adds a bool as 1.
    std::size_t KeptAside() const {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(data.Path()))
            n += e.path().filename().string().starts_with("purchases.json.corrupt-");
        return n;
    }
    ServiceFrames f;
    TempDir data;
};

TEST_F(PurchasingTest, CatalogueCarriesStoreIdsPricesAndAvailability) {
    Listener l;
    SimulatedPurchasing store(f.scheduler, nullptr, {}, {});
    // Listing and availability are set before Initialize, so they are already part of the
    // catalogue it reports. coins_small keeps the default listing and shows "$2.99", while the EUR
    // price is written with the amount first.
    store.SetListing("no_ads", {"", "Remove ads", "No more ads", "EUR", 4.49});
    store.SetAvailable("coins_small", false);
    store.Initialize(Catalogue(), l);
    EXPECT_FALSE(store.IsInitialized());
    f.Seconds(0.6);
    ASSERT_EQ(l.log, std::vector<std::string>{"initialized"});
    ASSERT_EQ(store.Products().size(), 2u);
    const Product& coins = store.Products()[0];
    EXPECT_EQ(coins.storeSpecificId, "com.game.coins");
    EXPECT_EQ(coins.metadata.localizedPriceString, "$2.99");
    EXPECT_EQ(coins.metadata.isoCurrencyCode, "USD");
    EXPECT_DOUBLE_EQ(coins.metadata.localizedPrice, 2.99);
    EXPECT_FALSE(coins.availableToPurchase);
    const Product* noAds = store.FindProduct("no_ads");
    ASSERT_NE(noAds, nullptr);
    EXPECT_EQ(noAds->metadata.localizedTitle, "Remove ads");
    EXPECT_EQ(noAds->metadata.localizedPriceString, "4.49 \u20ac");
    EXPECT_FALSE(noAds->hasReceipt);

    // An unavailable product is still listed; the refusal comes through the listener one frame
    // after the attempt.
    store.InitiatePurchase("coins_small");
    f.Frame();
    EXPECT_EQ(l.log.back(), "failed:coins_small:ProductUnavailable");
}

TEST_F(PurchasingTest, InitialisationFailures) {
    // Separate listeners keep the two failures apart, as both stores run on the same scheduler.
    // The first fails because its catalogue is empty, the second because of the script, although
    // its catalogue is good.
    Listener empty, scripted;
    SimulatedPurchasing a(f.scheduler, nullptr, {}, {});
    a.Initialize({}, empty);
    SimulatedPurchasing b(f.scheduler, nullptr, {}, {});
    b.ScriptInitializeFailure(InitializationFailureReason::PurchasingUnavailable);
    b.Initialize(Catalogue(), scripted);
    f.Seconds(0.6);
    EXPECT_EQ(empty.log, std::vector<std::string>{"init_failed:NoProductsAvailable"});
    EXPECT_EQ(scripted.log, std::vector<std::string>{"init_failed:PurchasingUnavailable"});
    EXPECT_FALSE(b.IsInitialized());
    // A store that failed to start still answers a purchase through the listener, so a caller
    // waiting for a result gets one.
    b.InitiatePurchase("no_ads");
    f.Frame();
    EXPECT_EQ(scripted.log.back(), "failed:no_ads:PurchasingUnavailable");
}

TEST_F(PurchasingTest, DialogAsksToConfirmAndEachAnswerIsReportedOnALaterFrame) {
    Listener l;
    auto store = Start(l, {});
    // Drops "initialized", so the comparisons below hold purchase results alone.
    l.log.clear();

    store->InitiatePurchase("coins_small");
    const SimulatedScreen* dialog = store->Screen();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->kind, ServiceScreenKind::PurchaseConfirmation);
    EXPECT_NE(dialog->body.find("$2.99"), std::string::npos);
    // The first dialog is still open, so this second purchase is refused and does not replace it.
    // The button press then cancels coins_small. The refusal was queued first and is therefore
    // reported first.
    store->InitiatePurchase("no_ads");
    EXPECT_TRUE(store->PressButton(1));
    EXPECT_TRUE(l.log.empty()) << "answers never arrive inside the call";
    f.Frame();
    EXPECT_EQ(l.log, (std::vector<std::string>{"failed:no_ads:ExistingPurchasePending",
                                               "failed:coins_small:UserCancelled"}));

    l.log.clear();
    store->InitiatePurchase("coins_small");
    EXPECT_TRUE(store->PressButton(0));
    // Two frames are needed: the purchase is approved and journalled on the first and delivered on
    // the next. The crash test below stops between the two.
    f.Frames(2);
    EXPECT_EQ(l.log, std::vector<std::string>{"process:coins_small"});
    EXPECT_TRUE(l.last.hasReceipt);
    EXPECT_FALSE(l.last.transactionId.empty());
    EXPECT_FALSE(store->FindProduct("coins_small")->hasReceipt) << "a consumed consumable keeps no receipt";

    l.log.clear();
    // Scripted outcomes are used up in order: Fail goes to coins_small and Confirm to the first
    // no_ads purchase. The third purchase has no script left and fails as a duplicate because
    // no_ads is already owned.
    store->ScriptPurchase(PurchaseOutcome::Fail);
    store->ScriptPurchase(PurchaseOutcome::Confirm);
    store->InitiatePurchase("coins_small");
    EXPECT_EQ(store->Screen(), nullptr) << "a scripted answer shows no dialog";
    f.Frames(2);
    store->InitiatePurchase("no_ads");
    f.Frames(3);
    store->InitiatePurchase("no_ads");
    f.Frame();
    EXPECT_EQ(l.log, (std::vector<std::string>{"failed:coins_small:PaymentDeclined", "process:no_ads",
                                               "failed:no_ads:DuplicateTransaction"}));
    // Unlike the consumable above, a delivered non-consumable keeps its receipt; that receipt is
    // what marks it as owned.
    EXPECT_TRUE(store->FindProduct("no_ads")->hasReceipt);
    EXPECT_TRUE(store->UnfinishedTransactions().empty());
}

TEST_F(PurchasingTest, PurchaseInterruptedByACrashIsDeliveredOnceAtTheNextStart) {
    {
        Listener l;
        auto store = Start(l, data.Path());
        store->ScriptPurchase(PurchaseOutcome::Confirm);
        store->InitiatePurchase("coins_small");
        f.Frame();  // approved and journalled; the game has not heard of it yet
        ASSERT_EQ(store->UnfinishedTransactions().size(), 1u);
        EXPECT_EQ(l.log, std::vector<std::string>{"initialized"});
    }  // the crash
    // Saving must not leave its temporary file beside the store file.
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "purchases.json.tmp"));
    {
        Listener l;
        auto store = Start(l, data.Path());
        // The extra second leaves time for a second delivery to show up, so the exact log below
        // also proves that there was just one.
        f.Seconds(1);
        EXPECT_EQ(l.log, (std::vector<std::string>{"initialized", "process:coins_small"}));
        EXPECT_TRUE(store->UnfinishedTransactions().empty());
    }
    Listener l;
    // The Complete answer of the previous run must have removed the transaction from disk as well
    // as from memory, or this third start would deliver it again.
    auto store = Start(l, data.Path());
    f.Seconds(1);
    EXPECT_EQ(l.log, std::vector<std::string>{"initialized"}) << "never twice";
}

TEST_F(PurchasingTest, PendingPurchaseStaysUntilConfirmedEvenAcrossARestart) {
    std::string transaction;
    {
        Listener l;
        // With this answer the item has been delivered but not confirmed, so the transaction has
        // to survive the end of the block.
        l.answer = PurchaseProcessingResult::Pending;
        auto store = Start(l, data.Path());
        store->ScriptPurchase(PurchaseOutcome::Confirm);
        store->InitiatePurchase("no_ads");
        f.Frames(3);
        ASSERT_EQ(l.log.back(), "process:no_ads");
        // Kept outside the block to show that the next run redelivers the same transaction and
        // does not create a new one.
        transaction = l.last.transactionId;
        f.Seconds(1);
        EXPECT_EQ(std::count(l.log.begin(), l.log.end(), "process:no_ads"), 1) << "once per run";
    }
    Listener l;
    auto store = Start(l, data.Path());
    f.Frame();
    ASSERT_EQ(l.log, (std::vector<std::string>{"initialized", "process:no_ads"}));
    EXPECT_EQ(l.last.transactionId, transaction);
    // The product copy carries the transaction id from the redelivery.
    store->ConfirmPendingPurchase(l.last);
    EXPECT_TRUE(store->UnfinishedTransactions().empty());
    Listener after;
    // The earlier store is still alive here, so the confirmation must already be on disk without
    // any help from its destructor.
    auto restarted = Start(after, data.Path());
    f.Seconds(1);
    EXPECT_EQ(after.log, std::vector<std::string>{"initialized"});
}

TEST_F(PurchasingTest, ReceiptsOfNonConsumablesSurviveARestartAndRestoreReportsThem) {
    {
        Listener l;
        auto store = Start(l, data.Path());
        store->ScriptPurchase(PurchaseOutcome::Confirm);
        store->InitiatePurchase("no_ads");
        f.Frames(3);
        ASSERT_EQ(l.log.back(), "process:no_ads");
    }
    Listener l;
    auto store = Start(l, data.Path());
    const Product* noAds = store->FindProduct("no_ads");
    ASSERT_NE(noAds, nullptr);
    EXPECT_TRUE(noAds->hasReceipt);
    EXPECT_FALSE(noAds->receipt.empty());
    // coins_small was not bought in the earlier run, so loading the file must not mark it as
    // owned.
    EXPECT_FALSE(store->FindProduct("coins_small")->hasReceipt);
    std::vector<bool> restored;
    store->RestoreTransactions([&](bool ok) { restored.push_back(ok); });
    // Set between two restores that are both still waiting for their answer. The first reports
    // true and the second false, so the failure is taken by the next call made, not by the next
    // answer delivered.
    store->ScriptRestoreFailure();
    store->RestoreTransactions([&](bool ok) { restored.push_back(ok); });
    f.Seconds(0.6);
    EXPECT_EQ(restored, (std::vector<bool>{true, false}));
}

TEST_F(PurchasingTest, UnreadableStoreFileIsSetAsideWithAnError) {
    // This is valid JSON with the wrong content: the product is a number where an id text belongs.
    // There is no .bak file here, so the store starts without receipts, yet still initialises.
    data.Write("purchases.json", "{\"receipts\": [{\"product\": 3}]}");
    LogCapture log;
    Listener l;
    auto store = Start(l, data.Path());
    EXPECT_EQ(log.Count(LogLevel::Error, "SimulatedPurchasing"), 1u);
    EXPECT_EQ(KeptAside(), 1u);
    EXPECT_FALSE(store->FindProduct("no_ads")->hasReceipt);
    EXPECT_EQ(l.log, std::vector<std::string>{"initialized"});
}

TEST_F(PurchasingTest, ADamagedStoreFileFallsBackToThePreviousCopyAndLosesNoOwnedItem) {
    // Balanced brackets make this well-formed JSON, but nesting 200000 deep can exhaust the stack
    // of code that handles it recursively. The loop tries a truncated file, this nesting at the
    // top level, and the same nesting under a known key.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    for (const std::string& damaged :
         {std::string("{\"receipts\": [{\"product\": \"no_"), deep, "{\"receipts\": " + deep + "}"}) {
        // Each round starts from an empty folder, so files set aside in an earlier round do not
        // add to the count. remove_all deletes the folder itself, hence the create that follows.
        std::filesystem::remove_all(data.Path());
        std::filesystem::create_directories(data.Path());
        // The previous copy holds the one receipt that has to come back: no_ads from transaction
        // T1.
        data.Write("purchases.json.bak",
                   R"({"nextTransaction": 2, "receipts": [{"product": "no_ads", "transaction": "T1"}]})");
        data.Write("purchases.json", damaged);
        {
            LogCapture log;
            Listener l;
            auto store = Start(l, data.Path());
            EXPECT_TRUE(store->FindProduct("no_ads")->hasReceipt);
            // The outcome is reported by this one error, and the damaged file is set aside, not
            // deleted.
            EXPECT_EQ(log.Count(LogLevel::Error, "restored the receipts of the previous copy"), 1u);
            EXPECT_EQ(log.Count(LogLevel::Error, ""), 1u);
            EXPECT_EQ(KeptAside(), 1u);
        }
        // Restored in place, so the next start reads it without complaint.
        LogCapture log;
        Listener l;
        auto store = Start(l, data.Path());
        EXPECT_TRUE(store->FindProduct("no_ads")->hasReceipt);
        EXPECT_TRUE(log.Lines().empty());
    }
}

}  // namespace
}  // namespace mw::test
