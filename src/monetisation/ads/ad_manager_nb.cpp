/*
 * Runs the game's ads by turning events from the mediation service and the publisher SDK into
 * stored stamps, analytics and answers to waiting callers. OnCreate subscribes before OnStart
 * initializes the SDK; the SDK's ready event then stores the remote settings, loads the ads and
 * starts the entry loader. ShowRV and ShowIS park the caller's callback in the base class, and a
 * later service event answers it. The "LastFS" stamp, written when an interstitial closes or a
 * video is rewarded, links the two formats through the cooldown that ShowIS checks.
 */
#include "monetisation/ads/ad_manager_nb.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>

#include "framework/pipeline/advanced_entry_loader.h"
#include "framework/remote/publisher_values.h"
#include "framework/service_access.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/services.h"

namespace mw {

using namespace BaseTemplate;

namespace {

constexpr const char* kNoSet = "NoSet";

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

// Shortest text that reads back as the same value, as the log lines have always shown them.
std::string NumberText(double value) {
    char buf[32];
    // The shortest form of a double needs at most 24 characters, so 32 are enough; the question
    // mark is only a fallback.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}
// A separate overload because widening to double first would change the text: 0.1f would print as
// 0.10000000149011612 instead of 0.1.
std::string NumberText(float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

// A stored setting that should hold a number; nullopt when it does not (then the default applies).
template <class T>
std::optional<T> ParseNumber(const std::string& text) {
    T value{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be one number. "20" parses, but an empty text, "20s", " 20" and a value
    // out of range for the type are refused, and so is "12.5" when an int is asked for.
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace

// Both values hold only until OnNimbusReadyEvent replaces them with the remote or stored ones.
void AdManagerNB::Describe(TypeBuilder<AdManagerNB>& t) {
    t.Field("fs_standart", &AdManagerNB::fs_standart).Min(0);
    t.Field("fs_minLevel", &AdManagerNB::fs_minLevel);
}

AdManagerNB* AdManagerNB::Instance() {
    return Alive(_instance);
}

std::string AdManagerNB::GetPlacementKey(std::string_view source) {
    // The keys are views of string literals, which live as long as the program, so the static map
    // can hold them and a lookup needs no string copy. A source that is not listed gives an empty
    // name.
    static const std::map<std::string_view, const char*> kPlacements = {
        {"WinScreenUnlockReward", "Unlock_Skin"},
        {"WinScreenTastedUnlockReward", "Taste_Skin"},
        {"WinScreenUnlockRewardProgression", "Skin_Progression"},
        {"SpecialLevelRV", "Level_Start_RV"},
        {"Retry", "Retry_Winscreen"},
        {"WorldSplit", "World_Unlock"},
        {"ShopBuyItem", "Shop_Skin"},
        {"WinScreenBonusLevel", "Bonus_Level"},
        {"ShopBuyCoins", "Coins_in_shop"},
        {"WinScreenFortuneWheel", "End_Level_Winnings"},
    };
    auto it = kPlacements.find(source);
    return it != kPlacements.end() ? it->second : "";
}

// ---- lifecycle ----

void AdManagerNB::OnCreate() {
    if (Instance() && Instance() != this) {
        // The mark makes OnStart and OnDestroyed skip this copy, which never subscribed and must
        // not start the SDK a second time or touch the registered instance.
        _duplicate = true;
        GetEngine().Destroy(Owner());
        Log::Error("AdManagerNB : a second instance is being created.");
        return;
    }
    PreferenceStore& prefs = GetEngine().Prefs();
    // -1 means that no scene holds interstitials back yet. ActiveBuildIndex also returns -1
    // without an active scene, so ShowIS refuses in that case too.
    prefs.SetInt("Last_FS_Scene", -1);
    // The stamp is a reading of the unscaled clock, so 0 makes the cooldown count from that
    // clock's zero: with a cooldown of 30, nothing shows until the clock has passed 30.
    prefs.SetFloat("LastFS", 0.0f);
    prefs.SetInt("LevelPipeline", 2);
    Subscribe();
    _instance = Ref<AdManagerNB>(this);
    GetEngine().KeepAcrossLoads(Owner());
}

void AdManagerNB::OnStart() {
    if (_duplicate) return;
    // OnCreate has already subscribed by now, so the Loaded and Ready events of this call reach
    // their handlers.
    GetEngine().GetModule<Services>().PublisherSdk().Initialize();
    InvokeRepeating("CheckReadiness", 15, 15, [this] { CheckReadiness(); });
}

void AdManagerNB::OnDestroyed() {
    if (_duplicate) return;
    Unsubscribe();
    // Cleared only when it still points here, so that another registered instance would stay in
    // place.
    if (_instance.Get() == this) _instance = nullptr;
    AdsManagerBase::OnDestroyed();
}

void AdManagerNB::Subscribe() {
    Engine& engine = GetEngine();
    Services& services = engine.GetModule<Services>();
    // The handlers capture this reference instead of a bare pointer and test it first, so an event
    // that arrives after the component is gone does nothing.
    Ref<AdManagerNB> self(this);
    _sceneLoaded = engine.SceneLoaded.Subscribe([self](Scene&) {
        if (self) self->ShowBanner();
    });

    // The addresses of both providers are kept so that Unsubscribe can tell whether the services
    // still hold the same ones.
    _sdk = &services.PublisherSdk();
    _sdkLoaded = _sdk->Loaded.Subscribe([self] {
        if (self) self->OnNimbusLoadedEvent();
    });
    _sdkReady = _sdk->Ready.Subscribe([self] {
        if (self) self->OnNimbusReadyEvent();
    });

    _ads = &services.Ads();
    IAdMediation& ads = *_ads;
    // An interstitial becoming ready needs nothing from us: ShowIS asks the service each time.
    _isLoadFailed = ads.InterstitialLoadFailed.Subscribe(
        [](const std::string& error) { Log::Info("AdManagerNB : Failed to load IS : " + error); });
    _isShowSucceeded = ads.InterstitialShowSucceeded.Subscribe([self] {
        if (!self) return;
        AnalyticsService(self->GetEngine()).AdEvent(AdAction::Show, AdType::Interstitial, kNoSet, "");
        // The caller is answered when the interstitial appears, not when it closes, so its
        // follow-up work may run while the ad is still on screen.
        self->AnswerFS(true);
        Log::Info("AdManagerNB : loadInterstitial from InterstitialAdShowSucceededEvent ");
        self->_ads->LoadInterstitial();
    });
    _isShowFailed = ads.InterstitialShowFailed.Subscribe([self](const std::string&) {
        if (!self) return;
        AnalyticsService(self->GetEngine()).AdEvent(AdAction::FailedShow, AdType::Interstitial, kNoSet, "");
        self->AnswerFS(false);
    });
    _isClosed = ads.InterstitialClosed.Subscribe([self] {
        if (!self) return;
        Engine& e = self->GetEngine();
        // The cooldown starts at the close, so the time spent watching does not count towards it.
        e.Prefs().SetFloat("LastFS", static_cast<float>(self->UnscaledNow()));
        self->_ads->LoadInterstitial();
        Log::Info("AdManagerNB : loadInterstitial from InterstitialAdClosedEvent ");
        SecondAnalyticsService(e).LogEvent("FS_Seen", {{"Level_Number", std::int64_t{self->CurrentLevel()}}});
    });
    _bannerLoaded = ads.BannerLoaded.Subscribe([self] {
        if (!self) return;
        AnalyticsService(self->GetEngine()).AdEvent(AdAction::Show, AdType::Banner, kNoSet, "GameStart");
        Log::Info("AdManagerNB : Banner Loaded !");
        self->ShowBanner();
    });
    _bannerLoadFailed = ads.BannerLoadFailed.Subscribe(
        [](const std::string& error) { Log::Info("AdManagerNB : Failed to load Banner : " + error); });
    _rvRewarded = ads.RewardedVideoRewarded.Subscribe([self](const std::string& placement) {
        if (!self) return;
        Log::Info("AdManagerNB : RV show : RewardedVideoAdRewardedEvent : " + placement);
        // A rewarded video restarts the interstitial cooldown as well, so no interstitial follows
        // right behind it.
        self->GetEngine().Prefs().SetFloat("LastFS", static_cast<float>(self->UnscaledNow()));
        self->AnswerRV(true);
    });
    _rvShowFailed = ads.RewardedVideoShowFailed.Subscribe([self](const std::string&) {
        if (!self) return;
        Log::Info("AdManagerNB : RV show : RewardedVideoAdShowFailedEvent");
        // A failed video leaves "LastFS" alone, so it does not delay the next interstitial.
        self->AnswerRV(false);
    });
    _rvAvailability = ads.RewardedVideoAvailabilityChanged.Subscribe([self](bool available) {
        if (!self) return;
        Log::Info(std::string("AdManagerNB : RV Availables : ") + BoolText(available));
        // ShowRV and IsRVAvailable read this cached flag and do not ask the service, so it must
        // follow each change event.
        self->_rvAvailable = available;
    });
    // The service may already have a video from before we listened.
    _rvAvailable = ads.IsRewardedVideoAvailable();
}

void AdManagerNB::Unsubscribe() {
    Engine& engine = GetEngine();
    engine.SceneLoaded.Unsubscribe(_sceneLoaded);
    Services& services = engine.GetModule<Services>();
    // The ids mean something only to the provider that issued them. The stored pointer is compared
    // before it is used, and if the service now holds another provider, the old one is not
    // dereferenced.
    if (_sdk && _sdk == &services.PublisherSdk()) {
        _sdk->Loaded.Unsubscribe(_sdkLoaded);
        _sdk->Ready.Unsubscribe(_sdkReady);
    }
    if (_ads && _ads == &services.Ads()) {
        _ads->InterstitialLoadFailed.Unsubscribe(_isLoadFailed);
        _ads->InterstitialShowSucceeded.Unsubscribe(_isShowSucceeded);
        _ads->InterstitialShowFailed.Unsubscribe(_isShowFailed);
        _ads->InterstitialClosed.Unsubscribe(_isClosed);
        _ads->BannerLoaded.Unsubscribe(_bannerLoaded);
        _ads->BannerLoadFailed.Unsubscribe(_bannerLoadFailed);
        _ads->RewardedVideoRewarded.Unsubscribe(_rvRewarded);
        _ads->RewardedVideoShowFailed.Unsubscribe(_rvShowFailed);
        _ads->RewardedVideoAvailabilityChanged.Unsubscribe(_rvAvailability);
    }
    // With both pointers cleared, later calls to ShowRV, CheckReadiness or the banner methods find
    // no service and do nothing with it.
    _sdk = nullptr;
    _ads = nullptr;
}

int AdManagerNB::ActiveBuildIndex() const {
    const Scene* scene = GetEngine().ActiveScene();
    return scene ? scene->BuildIndex() : -1;
}

double AdManagerNB::UnscaledNow() const {
    return GetEngine().GetClocks().unscaledNow;
}

// ---- the publisher SDK ----

void AdManagerNB::CheckReadiness() {
    if (!_ads) return;
    // This retry covers a load that failed, since the failure handler only logs. Nothing is
    // requested while the engine is suspended.
    if (!_ads->IsInterstitialReady() && !GetEngine().Suspended()) {
        _ads->LoadInterstitial();
        Log::Info("AdManagerNB : loadInterstitial from CheckReadiness ");
    }
}

void AdManagerNB::OnNimbusLoadedEvent() {
    Log::Info("AdManagerNB : publisher SDK loaded");
}

void AdManagerNB::OnNimbusReadyEvent() {
    Log::Info("AdManagerNB : publisher SDK ready");
    // 99 is the fallback passed for each key, so a 99 in the log can mean that no remote value was
    // there.
    for (const char* key : {"ABcooldown", "ABlevel", "GameProgression", "LevelPipeline", "RetryRV", "Worlds",
                            "TasteSkins", "GoldLevelsSetup"})
        Log::Info(std::string("AdManagerNB : remote ") + key + " : " +
                  std::to_string(PublisherValues::GetInt(key, 99)));

    PreferenceStore& prefs = GetEngine().Prefs();
    prefs.SetInt("Interstitials", 0);

    // Both defaults are stored as text, so they go through ParseNumber. A stored "20" is used as
    // 20, while "20s" logs a warning and gives 15.
    const std::string minLevelText = prefs.GetString("FSMinLevel", "1");
    const std::string timeText = prefs.GetString("FSStandard", "15");
    const std::optional<int> minLevel = ParseNumber<int>(minLevelText);
    const std::optional<float> time = ParseNumber<float>(timeText);
    if (!minLevel)
        Log::Warning("AdManagerNB : stored FSMinLevel \"" + minLevelText + "\" is not a number; using 1");
    if (!time) Log::Warning("AdManagerNB : stored FSStandard \"" + timeText + "\" is not a number; using 15");
    const int defaultMinLevel = minLevel.value_or(1);
    const float defaultTime = time.value_or(15.0f);
    Log::Info("AdManagerNB => defaultTime : " + NumberText(defaultTime) + " , defaultMinLevel" +
              std::to_string(defaultMinLevel));

    const int noAds = PublisherValues::GetInt("NoAds", 0);
    AnalyticsService(GetEngine()).SetCustomDimension01("NoAds" + std::to_string(noAds));
    Log::Info("AdManagerNB Setting custom1 dimension To : NoAds" + std::to_string(noAds));

    // The remote values are copied into the preferences under the names the rest of the game
    // reads. This has to happen before the entry loader runs below, or the first level would start
    // on the previous settings.
    prefs.SetInt("GoldSetup", PublisherValues::GetInt("GoldLevelsSetup", 0));
    prefs.SetInt("allow_taste", PublisherValues::GetInt("TasteSkins", 0));
    // Stays at 2 whatever remote value was logged above.
    prefs.SetInt("LevelPipeline", 2);
    prefs.SetInt("worldsSetup", PublisherValues::GetInt("Worlds", 0));

    // The remote value wins, then the stored default. With a stored 20, a missing ABcooldown gives
    // 20, and a remote -5 is logged and also replaced by 20.
    fs_standart = PublisherValues::GetFloat("ABcooldown", defaultTime);
    if (!std::isfinite(fs_standart) || fs_standart < 0) {
        Log::Warning("AdManagerNB : remote ABcooldown " + NumberText(fs_standart) +
                     " is not a duration; using " + NumberText(defaultTime));
        fs_standart = defaultTime;
    }
    fs_minLevel = PublisherValues::GetInt("ABlevel", defaultMinLevel);
    // Level 0 is the first level, so 0 is accepted and lets interstitials show from the start.
    if (fs_minLevel < 0) {
        Log::Warning("AdManagerNB : remote ABlevel " + std::to_string(fs_minLevel) + " is below 0; using " +
                     std::to_string(defaultMinLevel));
        fs_minLevel = defaultMinLevel;
    }

    if (_ads) {
        _ads->LoadInterstitial();
        Log::Info("AdManagerNB : loadInterstitial from OnNimbusReadyEvent");
        _ads->LoadBanner(BannerSize::Smart, BannerPosition::Bottom);
    }
    // Comes last because loading the first level depends on the settings written above. Without a
    // loader in the scene, nothing is loaded here.
    if (AdvancedEntryLoader* loader = GetEngine().FindAny<AdvancedEntryLoader>()) loader->Load();
}

// ---- rewarded video ----

bool AdManagerNB::ShowRV(RVCallback callback, std::string_view source) {
    const std::string placement = GetPlacementKey(source);
    // On this early return the callback is neither stored nor called, so the caller must act on
    // the false result itself.
    if (!_rvAvailable || !_ads) {
        Log::Error("AdManager :  no RV available " + std::string(source));
        return false;
    }
    Log::Info("AdManagerNB : ShowRV placement : " + placement);
    // Stored before the video is requested, so an answer that arrives during the call finds it. A
    // callback still waiting from an earlier request is replaced without being called.
    _rvCallback = std::move(callback);
    // After a video from one of these sources, ShowIS refuses while the same scene is active, so
    // the player does not get an interstitial on top of the video.
    if (source == "WinScreenUnlockReward" || source == "WinScreenUnlockRewardProgression" ||
        source == "WinScreenFortuneWheel" || source == "WinScreenBonusLevel")
        GetEngine().Prefs().SetInt("Last_FS_Scene", ActiveBuildIndex());
    _ads->ShowRewardedVideo(placement);
    LaunchRVEvents(source);
    return true;
}

// ---- interstitial ----

bool AdManagerNB::ShowIS(FSCallback callback, std::string_view source) {
    // Development builds answer success at once and skip the checks, the analytics and the ad
    // itself.
    if (BuildFlavour::IsDevelopment()) {
        if (callback) callback(true);
        return true;
    }
    Engine& engine = GetEngine();
    PreferenceStore& prefs = engine.Prefs();
    // Each refusal in this method returns false before the callback is stored, so a refused caller
    // gets no answer later and must carry on by itself.
    if (ActiveBuildIndex() == prefs.GetInt("Last_FS_Scene", -1)) return false;
    // Either the remote group or the stored purchase is enough to refuse an interstitial.
    if (PublisherValues::GetInt("NoAds", 0) > 0) return false;
    if (prefs.GetInt("bg_no_ads", 0) > 0) return false;
    if (!_ads) return false;

    // Read once, so the logged state and the decision below agree.
    const bool ready = _ads->IsInterstitialReady();
    float lastFS = prefs.GetFloat("LastFS", 0.0f);
    // An infinite or NaN stamp (an older save) would hold interstitials back for good.
    if (!std::isfinite(lastFS)) {
        Log::Error("AdManagerNB : the stored LastFS is not a number; counting from 0");
        lastFS = 0;
    }
    const double now = UnscaledNow();
    const int level = CurrentLevel();
    Log::Info(std::string("AdManagerNB try ShowIS !! is ready : ") + BoolText(ready));
    Log::Info("AdManagerNB try ShowIS !! LastFS : " + NumberText(lastFS) +
              ", fs_standart : " + NumberText(fs_standart) + ", unscaled T : " + NumberText(now));
    Log::Info("AdManagerNB try ShowIS !! current Levels : " + std::to_string(level) +
              ", fs_minLevel : " + std::to_string(fs_minLevel));
    // Sent before the readiness, cooldown and level checks, so requests they turn down are counted
    // too; those stopped by the checks above are not.
    AnalyticsService(engine).AdEvent(AdAction::Request, AdType::Interstitial, kNoSet, source);

    if (!ready) return false;
    // The comparison is strict: with a stamp of 100 and a cooldown of 30, a request at 130 is
    // refused and one at 130.5 passes. Written as a negation, it also refuses if the cooldown is
    // NaN.
    if (!(now > static_cast<double>(lastFS) + fs_standart)) return false;
    // The minimum itself passes: with 3, level 2 is refused and level 3 may show.
    if (level < fs_minLevel) return false;

    // Past this point the request counts as shown. The callback is in place before the service is
    // called, and the show event answers true or the failure event false.
    _fsCallback = std::move(callback);
    Log::Info("AdManagerNB ShowIS !!");
    LaunchISEvents(source);
    _ads->ShowInterstitial("");
    return true;
}

// ---- banner ----

void AdManagerNB::ShowBanner() {
    if (!_ads) return;
    const bool remoteNoAds = PublisherValues::GetInt("NoAds", 0) >= 1;
    const bool boughtNoAds = GetEngine().Prefs().GetInt("bg_no_ads", 0) >= 1;
    if (!remoteNoAds || !boughtNoAds)
        _ads->DisplayBanner();
    else
        _ads->HideBanner();
}

void AdManagerNB::HideBanner() {
    if (_ads) _ads->HideBanner();
}

bool AdManagerNB::IsBannerVisible() const {
    return _ads && _ads->IsBannerVisible();
}

}  // namespace mw
