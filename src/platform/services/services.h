#pragma once
// Services: the engine module that holds the active provider of each outside service and runs them
// on the engine's frame. Every answer of a service is delivered from this module's AfterFrame, on the
// main thread, on a frame after the request, timed by the unscaled clock; a headless run is therefore
// deterministic. Reached as engine.GetModule<Services>().
//
// Start-up: the app calls Init(dataFolder) once, before the first scene is loaded. Until then the
// providers keep everything in memory (what tests usually want). Remote values come from
// <assets>/config/remote.json, then <dataFolder>/remote.json, then SetRemoteOverride.
#include <array>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/engine_module.h"
#include "platform/services/simulated_ad_mediation.h"
#include "platform/services/simulated_analytics.h"
#include "platform/services/simulated_haptics.h"
#include "platform/services/simulated_notifications.h"
#include "platform/services/simulated_publisher_sdk.h"
#include "platform/services/simulated_purchasing.h"
#include "platform/services/simulated_review.h"
#include "platform/services/simulated_screen.h"
#include "platform/services/system_browser.h"

namespace mw {

class Engine;
class EventRecorder;
class JsonLinesFile;
class RemoteConfig;
class ServiceScheduler;
struct CanvasDrawList;

struct ServicesSettings {
    SimulatedPublisherSdk::Settings publisher;
    SimulatedAdMediation::Settings ads;
    SimulatedAnalytics::Settings analytics;
    SimulatedPurchasing::Settings purchasing;
    SimulatedReview::Settings review;
};

class Services final : public EngineModule {
  public:
    // The recorders, by the name tests and the automation driver use. The first three also go to
    // analytics.jsonl in the data folder.
    static constexpr std::array<const char*, 10> kRecorderNames = {
        "analytics",  "second_analytics", "attribution", "publisher", "ads",
        "purchasing", "review",           "reminders",   "haptics",   "browser"};

    explicit Services(Engine& engine);
    ~Services() override;

    // Rebuilds every provider on `dataFolder` (empty: memory only). Once only: a second call logs an
    // error and changes nothing. Subscriptions made to the providers before it are lost.
    void Init(std::filesystem::path dataFolder, const ServicesSettings& settings = {});
    const std::filesystem::path& DataFolder() const { return _dataFolder; }

    // ---- the active providers ----
    IPublisherSdk& PublisherSdk() { return *_publisher; }
    IAdMediation& Ads() { return *_ads; }
    IAnalytics& Analytics() { return *_analytics; }
    ISecondAnalytics& SecondAnalytics() { return *_secondAnalytics; }
    IAttribution& Attribution() { return *_attribution; }
    IPurchasing& Purchasing() { return *_purchasing; }
    IReview& Review() { return *_review; }
    INotifications& Notifications() { return *_notifications; }
    IHaptics& Haptics() { return *_haptics; }
    IBrowser& Browser() { return *_browser; }

    // ---- scripting (tests, automation driver) ----
    SimulatedPublisherSdk& SimulatedSdk() { return *_publisher; }
    SimulatedAdMediation& SimulatedAds() { return *_ads; }
    SimulatedAnalytics& SimulatedAnalyticsService() { return *_analytics; }
    SimulatedSecondAnalytics& SimulatedSecondAnalyticsService() { return *_secondAnalytics; }
    SimulatedPurchasing& SimulatedStore() { return *_purchasing; }
    SimulatedReview& SimulatedReviewService() { return *_review; }
    SimulatedNotifications& SimulatedReminders() { return *_notifications; }
    SystemBrowser& SystemBrowserService() { return *_browser; }

    RemoteConfig& Remote() { return *_remote; }
    // --remote KEY=VALUE. False (with a warning) for a malformed key.
    bool SetRemoteOverride(std::string_view key, std::string_view value);
    // nullptr for a name not in kRecorderNames.
    EventRecorder* FindRecorder(std::string_view name);
    ServiceScheduler& Scheduler() { return *_scheduler; }

    // ---- screens ----
    // The visible screens, back to front (copies, for tests and the driver).
    std::vector<SimulatedScreen> VisibleScreens() const;
    // The frontmost screen, or nullptr.
    const SimulatedScreen* TopScreen() const;
    // A full-screen service screen is up: the game beneath must not receive presses.
    bool BlocksInput() const;
    // Presses button `index` of the frontmost screen that has buttons. False when there is none or it
    // has no such button. Wire to the driver and to keys; pointer presses go through HandlePress.
    bool PressButton(int index);
    // A pointer press at `point` (screen pixels, origin bottom left). True when a service screen took
    // it (a full-screen screen takes every press); false when it belongs to the game.
    bool HandlePress(glm::vec2 point, glm::vec2 screenSize);
    // Appends the visible screens to `list`; call after the canvas has filled it.
    void Draw(CanvasDrawList& list, glm::vec2 screenSize) const;
    // How texts are drawn (the UI layer's font); without one only the quads are drawn.
    void SetTextDrawer(ServiceTextDrawer drawer) { _text = std::move(drawer); }

    int Order() const override { return 100; }
    void AfterFrame() override;
    // Writes the reminders changed in an earlier frame (see SimulatedNotifications).
    void FrameEnd(double unscaledNow) override;
    void Quit() override;

  private:
    struct ScreenSlot {
        const SimulatedScreen* screen;
        bool (*press)(Services&, int);
    };
    static constexpr std::size_t kSlots = 6;
    using ScreenStack = std::array<ScreenSlot, kSlots>;
    std::size_t CollectScreens(ScreenStack& out) const;
    void Build(const std::filesystem::path& dataFolder, const ServicesSettings& settings);

    Engine& _engine;
    bool _initialized = false;
    std::filesystem::path _dataFolder;
    std::unique_ptr<ServiceScheduler> _scheduler;
    std::unique_ptr<RemoteConfig> _remote;
    std::unique_ptr<JsonLinesFile> _analyticsFile;
    std::array<std::unique_ptr<EventRecorder>, kRecorderNames.size()> _recorders;
    std::unique_ptr<SimulatedPublisherSdk> _publisher;
    std::unique_ptr<SimulatedAdMediation> _ads;
    std::unique_ptr<SimulatedAnalytics> _analytics;
    std::unique_ptr<SimulatedSecondAnalytics> _secondAnalytics;
    std::unique_ptr<SimulatedAttribution> _attribution;
    std::unique_ptr<SimulatedPurchasing> _purchasing;
    std::unique_ptr<SimulatedReview> _review;
    std::unique_ptr<SimulatedNotifications> _notifications;
    std::unique_ptr<SimulatedHaptics> _haptics;
    std::unique_ptr<SystemBrowser> _browser;
    ServiceTextDrawer _text;
    bool _remindersWaitAFrame = false;
};

}  // namespace mw
