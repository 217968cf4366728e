/*
 * Simulates a store whose purchases pass through a saved journal. InitiatePurchase checks the
 * request, then opens the dialog or takes the next scripted outcome, and both routes end in
 * Approve or Fail. Approve writes the purchase to the journal and posts Deliver, which hands it to
 * the listener; Finish erases the entry once the game completes or confirms it. The constructor
 * loads receipts and journal, and a successful Initialize posts the loaded entries for delivery
 * again. While _inProgress is not empty, further purchases are refused.
 */
#include "platform/services/simulated_purchasing.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <tuple>

#include <nlohmann/json.hpp>

#include "platform/core/durable_file.h"
#include "platform/core/json_number.h"
#include "platform/core/json_reader.h"
#include "platform/core/log.h"
#include "platform/services/event_recorder.h"
#include "platform/services/service_files.h"

namespace mw {

const char* ToString(ProductType type) {
    switch (type) {
        case ProductType::Consumable:
            return "Consumable";
        case ProductType::NonConsumable:
            return "NonConsumable";
        case ProductType::Subscription:
            return "Subscription";
    }
    // Reached only by a value that no case lists. Leaving out a default lets compilers that check
    // enum switches point at a type added without a name here.
    return "Unknown";
}

const char* ToString(InitializationFailureReason reason) {
    switch (reason) {
        case InitializationFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case InitializationFailureReason::NoProductsAvailable:
            return "NoProductsAvailable";
        case InitializationFailureReason::AppNotKnown:
            return "AppNotKnown";
    }
    return "Unknown";
}

// Fail records this text as the detail of its purchase_failed event, so changing a name changes
// the recorded events.
const char* ToString(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending:
            return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable:
            return "ProductUnavailable";
        case PurchaseFailureReason::SignatureInvalid:
            return "SignatureInvalid";
        case PurchaseFailureReason::UserCancelled:
            return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined:
            return "PaymentDeclined";
        case PurchaseFailureReason::DuplicateTransaction:
            return "DuplicateTransaction";
        case PurchaseFailureReason::Unknown:
            return "Unknown";
    }
    return "Unknown";
}

namespace {

constexpr const char* kWho = "SimulatedPurchasing";

std::string PriceText(double price, const std::string& currency) {
    char buf[64];
    // A price of 2.99 becomes "$2.99" for USD, while a currency without its own case gets its code
    // behind the number, as in "2.99 CHF". snprintf cuts the text to the buffer, so a very long
    // code cannot overrun it.
    if (currency == "USD")
        std::snprintf(buf, sizeof buf, "$%.2f", price);
    else if (currency == "EUR")
        std::snprintf(buf, sizeof buf, "%.2f \u20ac", price);
    else if (currency == "GBP")
        std::snprintf(buf, sizeof buf, "\u00a3%.2f", price);
    else
        std::snprintf(buf, sizeof buf, "%.2f %s", price, currency.c_str());
    return buf;
}

// Consumables can be bought repeatedly, so they get no lasting receipt; every other type counts as
// owned after one purchase.
bool KeepsReceipt(ProductType type) {
    return type != ProductType::Consumable;
}

}  // namespace

SimulatedPurchasing::SimulatedPurchasing(ServiceScheduler& scheduler, EventRecorder* recorder,
                                         const std::filesystem::path& dataFolder, Settings settings)
    : _scheduler(scheduler), _recorder(recorder), _settings(std::move(settings)) {
    // Must come before Load, which returns at once when the path is empty.
    if (!dataFolder.empty()) _file = dataFolder / "purchases.json";
    Load();
}

SimulatedPurchasing::~SimulatedPurchasing() {
    _scheduler.CancelOwner(this);
}

void SimulatedPurchasing::Record(const char* event, std::string_view product, std::string_view detail) {
    if (!_recorder) return;
    nlohmann::json e{{"event", event}, {"product", product}};
    if (!detail.empty()) e["detail"] = detail;
    _recorder->Record(std::move(e));
}

// ---- catalogue ----

void SimulatedPurchasing::SetListing(std::string productId, ProductMetadata metadata) {
    _listings[std::move(productId)] = std::move(metadata);
}

void SimulatedPurchasing::SetAvailable(std::string productId, bool available) {
    // Updates a product that is already in the catalogue, and the map below serves a later
    // Initialize. The lookup has to come first because the next line moves the id away.
    if (Product* p = Find(productId)) p->availableToPurchase = available;
    _availability[std::move(productId)] = available;
}

// The pointer leads into _products and is good only until that vector is changed, so tasks capture
// ids and look the product up again.
Product* SimulatedPurchasing::Find(std::string_view id) {
    for (Product& p : _products)
        if (p.id == id) return &p;
    return nullptr;
}

const Product* SimulatedPurchasing::FindProduct(std::string_view id) const {
    for (const Product& p : _products)
        if (p.id == id) return &p;
    return nullptr;
}

// Reads the receipts themselves rather than Product::hasReceipt. Approve adds the receipt before
// delivery, so a product counts as owned from approval on.
bool SimulatedPurchasing::Owns(std::string_view productId) const {
    return std::any_of(_receipts.begin(), _receipts.end(),
                       [&](const Receipt& r) { return r.product == productId; });
}

void SimulatedPurchasing::RefreshReceipts() {
    for (Product& p : _products) {
        if (!KeepsReceipt(p.type)) continue;
        auto it = std::find_if(_receipts.begin(), _receipts.end(),
                               [&](const Receipt& r) { return r.product == p.id; });
        // Rebuilds the fields in both directions: a product whose receipt is not in the list has
        // its transaction id and receipt text emptied.
        p.hasReceipt = it != _receipts.end();
        p.transactionId = p.hasReceipt ? it->transaction : "";
        p.receipt = p.hasReceipt ? nlohmann::json{{"Store", _settings.storeName},
                                                  {"TransactionID", it->transaction},
                                                  {"Payload", p.storeSpecificId}}
                                       .dump()
                                 : "";
    }
}

void SimulatedPurchasing::Initialize(std::vector<ProductDefinition> definitions,
                                     IPurchaseListener& listener) {
    // _initializing covers the wait until the posted task runs. After a failure both flags are
    // false, so Initialize may be called again.
    if (_initializing || _initialized) {
        Log::Warning("SimulatedPurchasing : already initialised");
        return;
    }
    _initializing = true;
    _listener = &listener;
    _products.clear();
    for (ProductDefinition& d : definitions) {
        // Find sees the products added so far, so the first definition with a given id wins and
        // later ones are skipped.
        if (d.id.empty() || Find(d.id)) {
            Log::Warning("SimulatedPurchasing : skipping a product with an empty or repeated id \"" + d.id +
                         "\"");
            continue;
        }
        Product p;
        p.id = d.id;
        auto store = d.storeIds.find(_settings.storeName);
        // A store id that is missing or empty for this store falls back to the product's own id.
        p.storeSpecificId = store != d.storeIds.end() && !store->second.empty() ? store->second : d.id;
        p.type = d.type;
        if (auto l = _listings.find(d.id); l != _listings.end()) {
            p.metadata = l->second;
        } else {
            p.metadata.localizedTitle = d.id;
            p.metadata.isoCurrencyCode = "USD";
            p.metadata.localizedPrice = 2.99;
        }
        // A listing that brings its own price text keeps it. Without a listing the defaults of
        // 2.99 and USD give "$2.99".
        if (p.metadata.localizedPriceString.empty())
            p.metadata.localizedPriceString =
                PriceText(p.metadata.localizedPrice, p.metadata.isoCurrencyCode);
        auto a = _availability.find(d.id);
        // A product that SetAvailable never mentioned can be bought.
        p.availableToPurchase = a == _availability.end() || a->second;
        _products.push_back(std::move(p));
    }
    RefreshReceipts();
    Record("initialize", "");

    _scheduler.Post(
        _settings.initializeDelay,
        [this] {
            // Lowered before the listener is called, so an Initialize made from within
            // OnInitializeFailed is not turned away as a repeat.
            _initializing = false;
            std::optional<InitializationFailureReason> failure = _initFailure;
            // A scripted failure takes precedence over the empty catalogue. It is not cleared
            // here, so a second attempt fails with the same reason.
            if (!failure && _products.empty()) failure = InitializationFailureReason::NoProductsAvailable;
            if (failure) {
                _products.clear();
                if (_listener) _listener->OnInitializeFailed(*failure);
                return;
            }
            // Set before OnInitialized, so a purchase started from inside that callback is
            // accepted.
            _initialized = true;
            if (_listener) _listener->OnInitialized();
            // What a crash interrupted is handed over again, after the game knows its products.
            for (const Unfinished& u : _unfinished) {
                if (!Find(u.product)) {
                    Log::Warning("SimulatedPurchasing : unfinished purchase of unknown product \"" +
                                 u.product + "\" kept for later");
                    continue;
                }
                // Captures the transaction id by value, because the journal may have changed by
                // the time the task runs. Deliver searches for the entry again.
                _scheduler.Post(
                    0, [this, t = u.transaction] { Deliver(t); }, this);
            }
        },
        this);
}

void SimulatedPurchasing::RemoveListener(IPurchaseListener& listener) {
    // A listener that has already been replaced cannot remove its successor. With no listener set,
    // failures go unreported and approved purchases stay in the journal.
    if (_listener == &listener) _listener = nullptr;
}

// ---- purchases ----

void SimulatedPurchasing::Fail(std::string productId, PurchaseFailureReason reason) {
    Record("purchase_failed", productId, ToString(reason));
    // The event is recorded at once, but the listener hears of it through the scheduler and not
    // from inside the call that failed.
    _scheduler.Post(
        0,
        [this, productId = std::move(productId), reason] {
            if (!_listener) return;
            // An id outside the catalogue still has to be reported, so the listener then gets a
            // product with nothing but its id filled in.
            Product unknown;
            unknown.id = productId;
            const Product* p = FindProduct(productId);
            _listener->OnPurchaseFailed(p ? *p : unknown, reason);
        },
        this);
}

void SimulatedPurchasing::InitiatePurchase(std::string_view productIdView) {
    // Copied because the tasks posted below run after this call, when the caller's view may no
    // longer be valid.
    std::string productId(productIdView);
    if (!_initialized) return Fail(productId, PurchaseFailureReason::PurchasingUnavailable);
    if (!_inProgress.empty()) return Fail(productId, PurchaseFailureReason::ExistingPurchasePending);
    const Product* p = FindProduct(productId);
    if (!p || !p->availableToPurchase) return Fail(productId, PurchaseFailureReason::ProductUnavailable);
    // Comes before the journal check, so a non-consumable that is bought but not yet finished is
    // refused as a duplicate, not as pending.
    if (KeepsReceipt(p->type) && Owns(productId))
        return Fail(productId, PurchaseFailureReason::DuplicateTransaction);
    // Consumables have no receipt, so the journal is what stops a second purchase of one before
    // the game has finished the first.
    if (std::any_of(_unfinished.begin(), _unfinished.end(),
                    [&](const Unfinished& u) { return u.product == productId; }))
        return Fail(productId, PurchaseFailureReason::ExistingPurchasePending);

    _inProgress = productId;
    if (!_scripts.empty()) {
        const PurchaseOutcome outcome = _scripts.front();
        _scripts.pop_front();
        _scheduler.Post(
            0,
            [this, productId, outcome] {
                // Cleared before the outcome is handled: Approve sets it again until delivery,
                // while a cancelled or declined purchase must leave the way free for the next.
                _inProgress.clear();
                switch (outcome) {
                    case PurchaseOutcome::Confirm:
                        Approve(productId);
                        break;
                    case PurchaseOutcome::Cancel:
                        Fail(productId, PurchaseFailureReason::UserCancelled);
                        break;
                    case PurchaseOutcome::Fail:
                        Fail(productId, PurchaseFailureReason::PaymentDeclined);
                        break;
                }
            },
            this);
        return;
    }
    _dialog = SimulatedScreen{ServiceScreenKind::PurchaseConfirmation,
                              "Confirm purchase",
                              p->metadata.localizedTitle + " for " + p->metadata.localizedPriceString,
                              {"Buy", "Cancel"}};
}

// Outcomes queue up and are used in order, one for each purchase that passes the checks in
// InitiatePurchase. A purchase refused there uses none.
void SimulatedPurchasing::ScriptPurchase(PurchaseOutcome outcome) {
    _scripts.push_back(outcome);
}

bool SimulatedPurchasing::PressButton(int index) {
    if (!_dialog || index < 0 || index > 1) return false;
    _dialog.reset();
    // Taken into a local because Approve receives a reference and assigns _inProgress itself. A
    // moved-from string has no guaranteed content, hence the clear that follows.
    std::string productId = std::move(_inProgress);
    _inProgress.clear();
    if (index == 0)
        Approve(productId);
    else
        Fail(productId, PurchaseFailureReason::UserCancelled);
    return true;
}

void SimulatedPurchasing::Approve(const std::string& productId) {
    const Product* p = FindProduct(productId);
    if (!p) return Fail(productId, PurchaseFailureReason::ProductUnavailable);
    // With the counter at 1 this gives "sim-1" and leaves 2. Save stores the counter, so ids go on
    // from there after a restart instead of repeating.
    const std::string transaction = "sim-" + std::to_string(_nextTransaction++);
    // Journalled before anyone hears of it: from here on a crash cannot lose the purchase.
    _unfinished.push_back({productId, transaction});
    // Added before Save so that the receipt and the journal entry reach the file in the same
    // write.
    if (KeepsReceipt(p->type)) _receipts.push_back({productId, transaction});
    Save();
    RefreshReceipts();
    Record("purchase_approved", productId, transaction);
    // Holds off other purchases until Deliver has run for this one.
    _inProgress = productId;
    _scheduler.Post(
        0, [this, transaction] { Deliver(transaction); }, this);
}

void SimulatedPurchasing::Deliver(const std::string& transaction) {
    auto it = std::find_if(_unfinished.begin(), _unfinished.end(),
                           [&](const Unfinished& u) { return u.transaction == transaction; });
    // The entry may have been confirmed before this task ran, or been handed over by another one.
    // The delivered flag limits each purchase to one handover per run.
    if (it == _unfinished.end() || it->delivered) return;
    // Cleared before the listener is called, so the game can start its next purchase from inside
    // ProcessPurchase. It is also cleared when the delivery below cannot take place.
    if (_inProgress == it->product) _inProgress.clear();
    Product* p = Find(it->product);
    if (!p || !_listener) return;  // stays unfinished; handed over at the next start
    it->delivered = true;
    // The listener gets a copy carrying this transaction's receipt. Consumables need that, since
    // RefreshReceipts skips them, and the catalogue entry stays unmarked.
    Product delivered = *p;
    delivered.hasReceipt = true;
    delivered.transactionId = transaction;
    delivered.receipt =
        nlohmann::json{
            {"Store", _settings.storeName}, {"TransactionID", transaction}, {"Payload", p->storeSpecificId}}
            .dump();
    Record("purchase_delivered", delivered.id, transaction);
    const PurchaseProcessingResult result = _listener->ProcessPurchase(delivered);
    if (result == PurchaseProcessingResult::Complete) {
        Finish(transaction);
        return;
    }
    // The callback may have confirmed it already, or the entry may have moved.
    auto again = std::find_if(_unfinished.begin(), _unfinished.end(),
                              [&](const Unfinished& u) { return u.transaction == transaction; });
    // An entry loaded from the file may already be marked as pending, and then there is nothing
    // new to write.
    if (again != _unfinished.end() && !again->pending) {
        again->pending = true;
        Save();
    }
}

void SimulatedPurchasing::Finish(const std::string& transaction) {
    auto it = std::find_if(_unfinished.begin(), _unfinished.end(),
                           [&](const Unfinished& u) { return u.transaction == transaction; });
    // Nothing is left to do when the listener confirmed the purchase inside ProcessPurchase and
    // then also returned Complete.
    if (it == _unfinished.end()) return;
    Record("purchase_finished", it->product, transaction);
    // Only the journal entry goes; the receipt of a non-consumable stays, so ownership remains.
    // The event above has to be recorded first because it reads the entry.
    _unfinished.erase(it);
    Save();
}

void SimulatedPurchasing::ConfirmPendingPurchase(const Product& product) {
    auto it = std::find_if(_unfinished.begin(), _unfinished.end(), [&](const Unfinished& u) {
        // Without a transaction id the product id decides, and the search stops at the oldest
        // entry for that product.
        return product.transactionId.empty() ? u.product == product.id
                                             : u.transaction == product.transactionId;
    });
    if (it == _unfinished.end()) {
        Log::Warning("SimulatedPurchasing : no pending purchase of \"" + product.id + "\" to confirm");
        return;
    }
    // Passes a copy, because Finish takes a reference and erases the very entry this string
    // belongs to.
    Finish(std::string(it->transaction));
}

std::vector<std::string> SimulatedPurchasing::UnfinishedTransactions() const {
    std::vector<std::string> out;
    for (const Unfinished& u : _unfinished) out.push_back(u.transaction);
    return out;
}

void SimulatedPurchasing::RestoreTransactions(std::function<void(bool success)> onDone) {
    // The result is fixed when the call is made, not when the task runs, and a scripted failure is
    // used up by one call.
    const bool ok = _initialized && !_restoreFails;
    _restoreFails = false;
    Record("restore", "", ok ? "ok" : "failed");
    _scheduler.Post(
        _settings.restoreDelay,
        [this, ok, onDone = std::move(onDone)] {
            // Restoring only fills the receipt fields of the products again from the receipts in
            // memory; the listener is not handed any purchase.
            if (ok) RefreshReceipts();
            if (onDone) onDone(ok);
        },
        this);
}

// ---- the store's memory ----

namespace {
// Holds the parsed content until the whole text has proved usable, so a file that breaks off
// halfway leaves no partial receipts in the store's members.
struct StoreFile {
    std::uint64_t nextTransaction = 1;
    std::vector<std::pair<std::string, std::string>> receipts;
    std::vector<std::tuple<std::string, std::string, bool>> unfinished;
};

// The parsed copy, or nullopt with `why` when it cannot be used as a whole.
std::optional<StoreFile> ParseStore(const std::string& text, std::string& why) {
    auto json = ParseJson(text, &why);
    if (!json) return std::nullopt;
    if (!json->is_object()) {
        why = "not an object";
        return std::nullopt;
    }
    StoreFile s;
    try {
        if (auto n = json->find("nextTransaction"); n != json->end()) {
            const auto next = CheckedNumber<std::uint64_t>(*n);
            // Ends in the catch below, as do the exceptions the JSON library throws for a missing
            // key or a wrong type. One bad entry therefore rejects the whole copy.
            if (!next) throw std::invalid_argument("nextTransaction is not a whole number");
            // Numbering starts at 1, so a stored 0 is raised to 1.
            s.nextTransaction = std::max<std::uint64_t>(*next, 1);
        }
        // A missing list reads as empty, but each entry in it must have both a product and a
        // transaction.
        for (const auto& r : json->value("receipts", nlohmann::json::array()))
            s.receipts.emplace_back(r.at("product").get<std::string>(),
                                    r.at("transaction").get<std::string>());
        for (const auto& u : json->value("unfinished", nlohmann::json::array()))
            s.unfinished.emplace_back(u.at("product").get<std::string>(),
                                      u.at("transaction").get<std::string>(), u.value("pending", false));
    } catch (const std::exception& e) {
        why = e.what();
        return std::nullopt;
    }
    return s;
}
}  // namespace

void SimulatedPurchasing::Load() {
    if (_file.empty()) return;
    const std::filesystem::path backup = BackupPathOf(_file);
    std::vector<std::string> problems;
    // The main file is tried first and the backup only if that is missing or unusable. The first
    // copy that parses ends the search.
    for (const std::filesystem::path& copy : {_file, backup}) {
        std::string text, why;
        const auto status = RealFileOps().ReadAll(copy, text, why);
        // A missing file is no problem to report: on a first start both are absent and the store
        // begins empty without a log line.
        if (status == FileOps::ReadStatus::Missing) continue;
        std::optional<StoreFile> store;
        // If reading failed, the store stays empty and `why` keeps the reason given by ReadAll for
        // the message below.
        if (status == FileOps::ReadStatus::Ok) store = ParseStore(text, why);
        if (!store) {
            // Kept aside rather than overwritten by the next purchase: it may be the only record of one.
            std::string moveWhy;
            const auto aside = SetAsideDamaged(RealFileOps(), copy, moveWhy);
            problems.push_back(
                copy.filename().string() + " is unreadable (" + why + "), " +
                (aside ? "kept as " + aside->filename().string() : "cannot move it aside: " + moveWhy));
            continue;
        }
        _nextTransaction = store->nextTransaction;
        for (auto& [product, transaction] : store->receipts) _receipts.push_back({product, transaction});
        for (auto& [product, transaction, pending] : store->unfinished)
            _unfinished.push_back({product, transaction, pending});
        // False when the backup was the copy used, so the Save below does not ask the writer to
        // keep the main file as the previous copy.
        _primaryGood = copy == _file;
        if (!problems.empty()) {
            Log::Error(std::string(kWho) + " : " + problems.front() +
                       "; restored the receipts of the previous copy");
            // The damaged file is gone from its place: write the restored receipts there now.
            Save();
        }
        return;
    }
    // Reached when neither copy could be used. The members keep their initial values, so
    // transaction numbers start at 1 again.
    if (!problems.empty()) {
        std::string line = std::string(kWho) + " : ";
        for (std::size_t i = 0; i < problems.size(); ++i) line += (i ? "; " : "") + problems[i];
        Log::Error(line + "; starting with no receipts");
    }
}

void SimulatedPurchasing::Save() {
    if (_file.empty()) return;
    // The delivered flag is left out on purpose of the format: an unfinished purchase loads as not
    // delivered and is handed over again. When the text is produced, invalid UTF-8 in an id is
    // replaced, where the library's default would throw.
    nlohmann::json j{{"nextTransaction", _nextTransaction},
                     {"receipts", nlohmann::json::array()},
                     {"unfinished", nlohmann::json::array()}};
    for (const Receipt& r : _receipts)
        j["receipts"].push_back({{"product", r.product}, {"transaction", r.transaction}});
    for (const Unfinished& u : _unfinished)
        j["unfinished"].push_back(
            {{"product", u.product}, {"transaction", u.transaction}, {"pending", u.pending}});
    // The file written last is known good, so it may become the previous copy.
    if (_writer.Save(_file, j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace), _primaryGood))
        _primaryGood = true;
}

}  // namespace mw
