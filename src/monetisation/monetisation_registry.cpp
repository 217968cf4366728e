/*
 * Puts the monetisation layer within reach of the engine and of an automation driver: one function
 * registers its types, the other a set of JSON commands. Handlers look up the ads manager, store
 * or panel at the moment of the call, so commands can be registered before a scene is loaded.
 * Showing an ad, buying and restoring give back a request number; the outcome arrives through a
 * callback that queues it in one shared DriverCallbacks object. The driver collects it later with
 * read_monetisation_callbacks and pairs it with its request by that number.
 */
#include "monetisation/monetisation_registry.h"

#include <deque>

#include <nlohmann/json.hpp>

#include "monetisation/ads/ad_manager_nb.h"
#include "monetisation/purchases/iap_exemple.h"
#include "monetisation/purchases/iap_manager.h"
#include "monetisation/purchases/no_ads_manager.h"
#include "platform/core/command_table.h"
#include "platform/core/engine.h"
#include "platform/core/type_registry_impl.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/services.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_group.h"

namespace mw {

using namespace BaseTemplate;

// A type added to this layer goes into this list; base and derived managers are listed separately.
void RegisterMonetisationTypes() {
    RegisterTypes<AdsManagerBase, DemoAdsManager, AdManagerNB, IAPItem, IAPManager, KVIAPManager,
                  NoAdsManager, KVNoAdsManager, IAPExemple>();
}

namespace {

// Callbacks the driver asked for, answered later by the ads or purchase manager.
struct DriverCallbacks {
    // Starts at 1, so the 0 that handlers give their local id before calling Make never names a
    // request.
    int nextRequest = 1;
    // Kept in the order the answers came in, which can differ from the order of the requests.
    std::deque<nlohmann::json> answered;

    // A callback that records its answer under a new request number (returned through `request`).
    std::function<void(bool)> Make(const char* kind, std::string what, int& request) {
        request = nextRequest++;
        // The number is captured by value because `request` refers to a local of the handler, gone
        // by the time a late answer arrives. `kind` is kept as a bare pointer, so callers must
        // pass a string that outlives the callback, such as a literal.
        return [this, kind, what = std::move(what), id = request](bool success) {
            answered.push_back({{"request", id}, {"kind", kind}, {"for", what}, {"success", success}});
        };
    }
};

// A function-local static outlives every handler call, which keeps the `this` held by pending
// callbacks valid. Numbering therefore runs on through the whole process and does not restart with
// a new engine.
DriverCallbacks& Callbacks() {
    static DriverCallbacks callbacks;
    return callbacks;
}

// Turns a missing manager into a command error, so handlers can use the reference without a null
// test. Call it per command and don't keep the result, since the instance depends on the loaded
// scenes.
AdsManagerBase& RequireAds() {
    AdsManagerBase* ads = AdsManagerBase::Instance();
    if (!ads) throw CommandError("no ads manager in the loaded scenes");
    return *ads;
}

IAPManager& RequireStore() {
    IAPManager* store = IAPManager::Instance();
    if (!store) throw CommandError("no purchase manager in the loaded scenes");
    return *store;
}

}  // namespace

void RegisterMonetisationCommands() {
    CommandTable& table = CommandTable::Global();
    table.Add(
        "read_ads",
        "the ads manager: rvAvailable, interstitialReady, fs_standart, fs_minLevel, LastFS, Last_FS_Scene, "
        "RV_Seen, FS_Seen, bannerShown, isPlayingAd",
        [](Engine& engine, const nlohmann::json&) -> nlohmann::json {
            AdsManagerBase& ads = RequireAds();
            PreferenceStore& prefs = engine.Prefs();
            // Keys not yet stored read as 0, except Last_FS_Scene, whose -1 keeps "nothing stored"
            // apart from a stored 0.
            nlohmann::json answer{
                {"type", ads.TypeName()},
                {"rvAvailable", ads.IsRVAvailable()},
                {"isPlayingAd", ads.IsPlayingAd()},
                {"LastFS", prefs.GetFloat("LastFS", 0.0f)},
                {"Last_FS_Scene", prefs.GetInt("Last_FS_Scene", -1)},
                {"RV_Seen", prefs.GetInt("RV_Seen", 0)},
                {"FS_Seen", prefs.GetInt("FS_Seen", 0)},
                {"interstitialReady", engine.GetModule<Services>().Ads().IsInterstitialReady()}};
            // These three exist only on AdManagerNB; with another manager the keys are absent from
            // the answer, not null.
            if (auto* nb = dynamic_cast<AdManagerNB*>(&ads)) {
                answer["fs_standart"] = nb->fs_standart;
                answer["fs_minLevel"] = nb->fs_minLevel;
                answer["bannerShown"] = nb->IsBannerVisible();
            }
            return answer;
        });
    table.Add(
        "show_rv",
        "asks the ads manager for a rewarded video: {\"source\": \"ShopBuyItem\"} -> shown, request (its "
        "callback is read with read_monetisation_callbacks)",
        [](Engine&, const nlohmann::json& request) -> nlohmann::json {
            const std::string source = Arg<std::string>(request, "source");
            int id = 0;
            // Made before the manager is looked up, so a command that fails for want of a manager
            // still uses up a number.
            auto callback = Callbacks().Make("rv", source, id);
            // `shown` is the manager's direct return value, while the callback's result goes to
            // the queue. This works whether the callback runs inside this call or long after it.
            const bool shown = RequireAds().ShowRV(std::move(callback), source);
            return {{"shown", shown}, {"request", id}};
        });
    table.Add("show_is",
              "asks the ads manager for an interstitial: {\"source\": \"EndOfLevels\"} -> shown, request",
              [](Engine&, const nlohmann::json& request) -> nlohmann::json {
                  const std::string source = Arg<std::string>(request, "source");
                  int id = 0;
                  // The kind "is" tells these answers from the "rv" ones when both share a source.
                  auto callback = Callbacks().Make("is", source, id);
                  const bool shown = RequireAds().ShowIS(std::move(callback), source);
                  return {{"shown", shown}, {"request", id}};
              });
    table.Add("buy_item", "buys a product by its name: {\"name\": \"no_ads\"} -> request",
              [](Engine&, const nlohmann::json& request) -> nlohmann::json {
                  const std::string name = Arg<std::string>(request, "name");
                  int id = 0;
                  auto callback = Callbacks().Make("purchase", name, id);
                  // BuyItem returns nothing, so a refusal shows only in the queue. If the first
                  // request names an unknown product, the reply is request 1, and an entry with
                  // request 1, kind "purchase" and success false is already waiting.
                  RequireStore().BuyItem(name, std::move(callback));
                  return {{"request", id}};
              });
    table.Add("restore_purchases", "asks the store for earlier purchases -> request",
              [](Engine&, const nlohmann::json&) -> nlohmann::json {
                  int id = 0;
                  // A restore concerns no single product, so its "for" is empty.
                  auto callback = Callbacks().Make("restore", "", id);
                  RequireStore().RestorePurchases(std::move(callback));
                  return {{"request", id}};
              });
    table.Add("read_monetisation_callbacks",
              "callbacks of show_rv, show_is, buy_item and restore_purchases answered since the last read: "
              "callbacks [{request, kind, for, success}]",
              [](Engine&, const nlohmann::json&) -> nlohmann::json {
                  // Created as an array explicitly, so that a read with nothing answered gives []
                  // and not null.
                  nlohmann::json list = nlohmann::json::array();
                  for (auto& a : Callbacks().answered) list.push_back(std::move(a));
                  // The loop has moved the contents out, leaving hollow entries; clearing them
                  // makes sure each answer is reported once.
                  Callbacks().answered.clear();
                  return {{"callbacks", std::move(list)}};
              });
    table.Add(
        "read_products",
        "the purchase manager's products: initialized, onPurchase, products [{name, price, title, owned, "
        "initialized}]",
        [](Engine&, const nlohmann::json&) -> nlohmann::json {
            IAPManager& store = RequireStore();
            nlohmann::json products = nlohmann::json::array();
            for (const AssetRef<IAPItem>& item : store.Items()) {
                // Empty slots in the designer's list are skipped, so positions here may not match
                // those in the list.
                if (!item) continue;
                products.push_back({{"name", item->ItemName},
                                    {"price", item->LocalizedPrice()},
                                    {"title", item->StoreTitle()},
                                    {"owned", item->Owned()},
                                    {"initialized", item->Initialized()}});
            }
            // This flag says the store has answered; the one on each product says that its own
            // record was filled. A record the store returned no product for stays false while this
            // one is true.
            return {{"initialized", store.IsInitialized()},
                    {"onPurchase", store.OnPurchase()},
                    {"products", std::move(products)}};
        });
    table.Add("read_no_ads",
              "the No-Ads panel: open, standardShown, premiumShown, premiumX (its horizontal position)",
              [](Engine&, const nlohmann::json&) -> nlohmann::json {
                  NoAdsManager* panel = NoAdsManager::Instance();
                  if (!panel) throw CommandError("no No-Ads panel in the scene");
                  // False both for an offer that isn't assigned and for one whose object is
                  // inactive.
                  auto shown = [](const Ref<RectTransform>& offer) {
                      RectTransform* r = offer.Get();
                      return r && r->Owner().ActiveSelf();
                  };
                  // Without a premium offer premiumX falls back to 0, which is also a possible
                  // position.
                  RectTransform* premium = panel->_premiumNoAds.Get();
                  return {{"open", panel->IsOpen()},
                          {"standardShown", shown(panel->_noAds)},
                          {"premiumShown", shown(panel->_premiumNoAds)},
                          {"premiumX", premium ? premium->AnchoredPosition().x : 0.0f}};
              });
}

}  // namespace mw
