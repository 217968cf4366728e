#pragma once
// SimulatedPurchasing: a store without a server. Purchases ask the player to confirm in a simulated
// dialog (or follow a scripted outcome). The store's memory lives in the data folder
// (purchases.json, written atomically, with purchases.json.bak the previous good copy that a damaged
// file falls back to): the receipts of non-consumables, so ownership survives a
// restart, and a journal of purchases not yet finished by the game, which are handed to the listener
// again, once, at the next start.
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/purchasing.h"
#include "platform/services/service_files.h"
#include "platform/services/service_scheduler.h"
#include "platform/services/simulated_screen.h"

namespace mw {

class EventRecorder;

enum class PurchaseOutcome { Confirm, Cancel, Fail };

class SimulatedPurchasing final : public IPurchasing {
  public:
    struct Settings {
        double initializeDelay = 0.5;
        double restoreDelay = 0.5;
        // The store this build stands for: picks ProductDefinition::storeIds.
        std::string storeName = kGooglePlayStore;
    };

    // `scheduler` must outlive the provider; `recorder` may be null. An empty data folder keeps
    // receipts and the journal in memory.
    SimulatedPurchasing(ServiceScheduler& scheduler, EventRecorder* recorder,
                        const std::filesystem::path& dataFolder, Settings settings);
    ~SimulatedPurchasing() override;

    void Initialize(std::vector<ProductDefinition> products, IPurchaseListener& listener) override;
    void RemoveListener(IPurchaseListener& listener) override;
    bool IsInitialized() const override { return _initialized; }
    const std::vector<Product>& Products() const override { return _products; }
    const Product* FindProduct(std::string_view id) const override;
    void InitiatePurchase(std::string_view productId) override;
    void ConfirmPendingPurchase(const Product& product) override;
    void RestoreTransactions(std::function<void(bool success)> onDone) override;

    // ---- scripting ----
    // Store metadata of a product (before Initialize); otherwise its title is its id and it costs
    // 2.99 USD.
    void SetListing(std::string productId, ProductMetadata metadata);
    void SetAvailable(std::string productId, bool available);
    // The answer to the next confirmation dialog, instead of waiting for a press.
    void ScriptPurchase(PurchaseOutcome outcome);
    void ScriptInitializeFailure(InitializationFailureReason reason) { _initFailure = reason; }
    void ScriptRestoreFailure() { _restoreFails = true; }
    // Purchases not yet finished by the game, oldest first (transaction ids).
    std::vector<std::string> UnfinishedTransactions() const;

    // ---- screen: the confirmation dialog (button 0 buys, 1 cancels) ----
    const SimulatedScreen* Screen() const { return _dialog ? &*_dialog : nullptr; }
    bool PressButton(int index);

  private:
    struct Receipt {
        std::string product;
        std::string transaction;
    };
    struct Unfinished {
        std::string product;
        std::string transaction;
        bool pending = false;    // the game answered Pending
        bool delivered = false;  // handed over in this run (not saved)
    };

    Product* Find(std::string_view id);
    void Fail(std::string productId, PurchaseFailureReason reason);
    void Approve(const std::string& productId);
    void Deliver(const std::string& transaction);
    void Finish(const std::string& transaction);
    bool Owns(std::string_view productId) const;
    void RefreshReceipts();
    void Load();
    void Save();
    void Record(const char* event, std::string_view product, std::string_view detail = {});

    ServiceScheduler& _scheduler;
    EventRecorder* _recorder;
    std::filesystem::path _file;
    Settings _settings;

    IPurchaseListener* _listener = nullptr;
    bool _initializing = false;
    bool _initialized = false;
    std::optional<InitializationFailureReason> _initFailure;
    bool _restoreFails = false;
    std::vector<Product> _products;
    std::map<std::string, ProductMetadata, std::less<>> _listings;
    std::map<std::string, bool, std::less<>> _availability;
    std::deque<PurchaseOutcome> _scripts;
    std::string _inProgress;  // product awaiting the player's answer or its delivery

    std::uint64_t _nextTransaction = 1;
    std::vector<Receipt> _receipts;
    std::vector<Unfinished> _unfinished;

    std::optional<SimulatedScreen> _dialog;
    // purchases.json was read or written whole, so the next save may keep it as purchases.json.bak.
    bool _primaryGood = false;
    ServiceFileWriter _writer{"SimulatedPurchasing"};
};

}  // namespace mw
