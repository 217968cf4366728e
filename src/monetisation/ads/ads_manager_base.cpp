/*
 * Holds what the ads managers share: one waiting callback per ad format, the counters and
 * analytics events sent for each request, and the level those events report. A subclass stores a
 * callback when it starts an ad and later passes the result to AnswerRV or AnswerFS. The demo
 * manager at the end does this with a timer instead of a network.
 */
#include "monetisation/ads/ads_manager_base.h"

#include <cstdint>

#include "framework/game_manager/game_manager.h"
#include "framework/leveling/stored_level.h"
#include "framework/service_access.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/analytics.h"

namespace mw::BaseTemplate {

void AdsManagerBase::Describe(TypeBuilder<AdsManagerBase>& t) {
    t.Field("isPlayingAd", &AdsManagerBase::isPlayingAd);
}

void AdsManagerBase::OnCreate() {
    if (Instance() != this) {
        // The cast hands over this component, not its Owner(), so the surplus manager is removed
        // and not the object it sits on.
        GetEngine().Destroy(static_cast<Component&>(*this));
        return;
    }
    GetEngine().KeepAcrossLoads(Owner());
}

bool AdsManagerBase::ShowRV(RVCallback callback, std::string_view source) {
    _rvCallback = std::move(callback);
    LaunchRVEvents(source);
    return false;
}

bool AdsManagerBase::ShowIS(FSCallback callback, std::string_view source) {
    if (GetEngine().Prefs().GetInt("bg_no_ads", 0) != 1) {
        _fsCallback = std::move(callback);
        LaunchISEvents(source);
    }
    return true;
}

void AdsManagerBase::GetReward() {
    AnswerRV(false);
}

void AdsManagerBase::AnswerRV(bool success) {
    if (!_rvCallback) return;
    // Moved out and cleared before the call, so a callback that requests another ad stores its new
    // callback without having it wiped afterwards. A second event then finds nothing to answer.
    RVCallback callback = std::move(_rvCallback);
    _rvCallback = nullptr;
    callback(success);
}

void AdsManagerBase::AnswerFS(bool success) {
    if (!_fsCallback) return;
    FSCallback callback = std::move(_fsCallback);
    _fsCallback = nullptr;
    callback(success);
}

int AdsManagerBase::CurrentLevel() const {
    Engine& engine = GetEngine();
    if (GameManager* gm = engine.FindAny<GameManager>()) return gm->CurrentLevel();
    return StoredLevel(engine.Prefs());
}

void AdsManagerBase::LaunchRVEvents(std::string_view source) {
    Engine& engine = GetEngine();
    // The counter is raised first and the event carries the new total: a stored 4 is saved and
    // sent as 5.
    const int seen = engine.Prefs().GetInt("RV_Seen", 0) + 1;
    engine.Prefs().SetInt("RV_Seen", seen);
    SecondAnalyticsService(engine).LogEvent("RV_Seen", {{"Level_Number", std::int64_t{CurrentLevel()}},
                                                        {"RV_seen", std::int64_t{seen}},
                                                        {"Source", std::string(source)}});
    AnalyticsService(engine).DesignEvent("RV:" + std::string(source), 1.0f);
}

void AdsManagerBase::LaunchISEvents(std::string_view source) {
    Engine& engine = GetEngine();
    const int seen = engine.Prefs().GetInt("FS_Seen", 0) + 1;
    engine.Prefs().SetInt("FS_Seen", seen);
    SecondAnalyticsService(engine).LogEvent("FS_Seen", {{"Level_Number", std::int64_t{CurrentLevel()}},
                                                        {"FS_seen", std::int64_t{seen}},
                                                        {"Source", std::string(source)}});
    AnalyticsService(engine).DesignEvent("IS:" + std::string(source), 1.0f);
}

bool DemoAdsManager::ShowRV(RVCallback callback, std::string_view source) {
    // Used for storing the callback and sending the events; its false result is ignored, because
    // here a video does run.
    AdsManagerBase::ShowRV(std::move(callback), source);
    isPlayingAd = true;
    Invoke("EndDemoVideo", 0.5f, [this] {
        // Reset before the callback runs, so the callback already sees that no ad is playing.
        isPlayingAd = false;
        GetReward();
    });
    return true;
}

}  // namespace mw::BaseTemplate
