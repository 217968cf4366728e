/*
 * Builds the provider of each outside service, wires them to a shared scheduler, remote values and
 * event recorders, and runs them on the engine's frame. The constructor builds a set without a
 * data folder; Init replaces that set once, while the scheduler and the remote values carry over.
 * Each frame, AfterFrame runs the due answers and FrameEnd may flush changed reminders. Drawing,
 * presses and screen queries all start from CollectScreens, whose back-to-front order decides both
 * what covers what and which screen is asked first about a press.
 */
#include "platform/services/services.h"

#include <nlohmann/json.hpp>

#include "platform/core/asset_database.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/event_recorder.h"
#include "platform/services/remote_config.h"
#include "platform/services/service_files.h"
#include "platform/services/service_scheduler.h"

namespace mw {
namespace {

// Indexes _recorders, so the order must match kRecorderNames. The first three must also stay in
// front, because Build gives the analytics file to every index up to kAttribution.
enum Recorder : std::size_t {
    kAnalytics,
    kSecondAnalytics,
    kAttribution,
    kPublisher,
    kAds,
    kPurchasing,
    kReview,
    kReminders,
    kHaptics,
    kBrowser,
};

// What the simulated store answers for each product: <assets>/config/store.json,
// {"products": {"<id>": {"title": "...", "price": 2.99, "currency": "USD"}}}. A missing file leaves
// the store's defaults; a bad entry is skipped with an error line.
void LoadStoreListings(SimulatedPurchasing& store, const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    const std::optional<nlohmann::json> json = ReadJsonFile(file, "Services");
    if (!json) return;
    const nlohmann::json* products =
        json->is_object() && json->contains("products") ? &(*json)["products"] : nullptr;
    if (!products || !products->is_object()) {
        Log::Error("Services : " + file.string() + ": expected {\"products\": {...}}");
        return;
    }
    for (const auto& [id, entry] : products->items()) {
        // The order of the tests matters: value() throws on anything but an object, and its null
        // default makes a missing key fail the type test. entry["price"] is thus read only when
        // the key exists, which a const json requires. A price written as the string "2.99" is
        // skipped.
        const bool ok = entry.is_object() && entry.value("price", nlohmann::json()).is_number() &&
                        entry["price"].get<double>() >= 0 &&
                        entry.value("currency", nlohmann::json()).is_string();
        if (!ok) {
            Log::Error("Services : " + file.string() + ": product \"" + id +
                       "\" needs a price >= 0 and a currency; skipped");
            continue;
        }
        ProductMetadata m;
        m.localizedPrice = entry["price"].get<double>();
        m.isoCurrencyCode = entry["currency"].get<std::string>();
        // Optional texts: an absent key or a value that is not a string gives the default, so a
        // product without a title shows its id.
        auto text = [&e = entry](const char* key, const std::string& def) {
            auto it = e.find(key);
            return it != e.end() && it->is_string() ? it->get<std::string>() : def;
        };
        m.localizedTitle = text("title", id);
        m.localizedDescription = text("description", "");
        store.SetListing(id, std::move(m));
    }
}

}  // namespace

Services::Services(Engine& engine)
    : _engine(engine),
      _scheduler(std::make_unique<ServiceScheduler>(engine.GetClocks())),
      _remote(std::make_unique<RemoteConfig>()) {
    _remote->LoadDefaults(engine.Assets().Root() / "config" / "remote.json");
    // An empty folder and default settings, so that the accessors have providers to return before
    // Init is called.
    Build({}, {});
}

// Defined here because the header only forward-declares some of the types held by unique_ptr.
// Members are destroyed in reverse order of declaration, so the providers go before the recorders,
// the analytics file and the scheduler; keep that order in the class.
Services::~Services() = default;

void Services::Init(std::filesystem::path dataFolder, const ServicesSettings& settings) {
    if (_initialized) {
        Log::Error("Services : Init called twice; keeping the first data folder");
        return;
    }
    _initialized = true;
    _dataFolder = std::move(dataFolder);
    // Loaded before Build, so the new publisher and analytics providers are constructed with the
    // local values already in place.
    if (!_dataFolder.empty()) _remote->LoadLocal(_dataFolder / "remote.json");
    Build(_dataFolder, settings);
}

void Services::Build(const std::filesystem::path& folder, const ServicesSettings& settings) {
    // Providers first: their destructors cancel their tasks and must not outlive the recorders.
    _publisher.reset();
    _ads.reset();
    _analytics.reset();
    _secondAnalytics.reset();
    _attribution.reset();
    _purchasing.reset();
    _review.reset();
    _notifications.reset();
    _haptics.reset();
    _browser.reset();

    // The file object exists even without a folder; its path is then empty and Append returns at
    // once.
    _analyticsFile = std::make_unique<JsonLinesFile>(folder.empty() ? std::filesystem::path{}
                                                                    : folder / "analytics.jsonl");
    const Clocks& clocks = _engine.GetClocks();
    for (std::size_t i = 0; i < kRecorderNames.size(); ++i) {
        // Indexes 0 to 2 share the one file, so their lines are interleaved in it; from kPublisher
        // (3) on, a recorder gets no file.
        JsonLinesFile* file = i <= kAttribution ? _analyticsFile.get() : nullptr;
        _recorders[i] = std::make_unique<EventRecorder>(kRecorderNames[i], clocks, file);
    }
    ServiceScheduler& s = *_scheduler;
    _publisher = std::make_unique<SimulatedPublisherSdk>(s, *_remote, _recorders[kPublisher].get(), folder,
                                                         settings.publisher);
    _ads = std::make_unique<SimulatedAdMediation>(s, _recorders[kAds].get(), settings.ads);
    _analytics =
        std::make_unique<SimulatedAnalytics>(s, *_remote, *_recorders[kAnalytics], settings.analytics);
    _secondAnalytics = std::make_unique<SimulatedSecondAnalytics>(*_recorders[kSecondAnalytics]);
    _attribution = std::make_unique<SimulatedAttribution>(*_recorders[kAttribution]);
    _purchasing =
        std::make_unique<SimulatedPurchasing>(s, _recorders[kPurchasing].get(), folder, settings.purchasing);
    // Each Build makes a new store object, so the listings have to be set again every time.
    LoadStoreListings(*_purchasing, _engine.Assets().Root() / "config" / "store.json");
    _review = std::make_unique<SimulatedReview>(s, _recorders[kReview].get(), settings.review);
    _notifications = std::make_unique<SimulatedNotifications>(s, _recorders[kReminders].get(), folder);
    _haptics = std::make_unique<SimulatedHaptics>(*_recorders[kHaptics]);
    _browser = std::make_unique<SystemBrowser>(_recorders[kBrowser].get());
}

bool Services::SetRemoteOverride(std::string_view key, std::string_view value) {
    return _remote->SetOverride(key, value);
}

EventRecorder* Services::FindRecorder(std::string_view name) {
    for (std::size_t i = 0; i < kRecorderNames.size(); ++i)
        if (name == kRecorderNames[i]) return _recorders[i].get();
    return nullptr;
}

void Services::AfterFrame() {
    // Answers run first, so the ad screens are refreshed after whatever those answers changed.
    _scheduler->Pump();
    _ads->RefreshScreens();
}

void Services::FrameEnd(double) {
    // A change waits for the end of the frame after the one that made it, so the start's reminder is
    // written once the first frame is on screen.
    if (!_notifications->Unsaved()) return;
    // The flag is false at the first frame end that sees a change, so that one only sets it. A
    // change made in frame 10 is passed over at the end of frame 10 and flushed at the end of
    // frame 11, which also clears the flag for the next change.
    if (_remindersWaitAFrame) _notifications->Flush();
    _remindersWaitAFrame = !_remindersWaitAFrame;
}

void Services::Quit() {
    // Does not wait for a later frame end as FrameEnd does.
    _notifications->Flush();
    _remindersWaitAFrame = false;
}

// ---- screens ----

std::size_t Services::CollectScreens(ScreenStack& out) const {
    // Back to front: the banner under everything, the system's tracking dialog over everything.
    std::size_t n = 0;
    // Writes to out without a bounds check: there are six add calls and kSlots is 6, so another
    // screen needs a larger kSlots. A null screen takes no slot. The press is a plain function
    // pointer, which is why the lambdas capture nothing and are handed the Services object.
    auto add = [&](const SimulatedScreen* screen, bool (*press)(Services&, int)) {
        if (screen) out[n++] = {screen, press};
    };
    // The banner's press does nothing and reports false.
    add(_ads->BannerScreen(), [](Services&, int) { return false; });
    add(_publisher->PrivacyScreen(), [](Services& s, int i) { return s._publisher->PressPrivacyButton(i); });
    add(_review->Screen(), [](Services& s, int i) { return s._review->PressButton(i); });
    add(_purchasing->Screen(), [](Services& s, int i) { return s._purchasing->PressButton(i); });
    add(_ads->FullScreen(), [](Services& s, int i) { return s._ads->PressFullScreenButton(i); });
    add(_publisher->TrackingScreen(),
        [](Services& s, int i) { return s._publisher->PressTrackingButton(i); });
    return n;
}

std::vector<SimulatedScreen> Services::VisibleScreens() const {
    ScreenStack stack;
    const std::size_t n = CollectScreens(stack);
    std::vector<SimulatedScreen> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(*stack[i].screen);
    return out;
}

const SimulatedScreen* Services::TopScreen() const {
    ScreenStack stack;
    const std::size_t n = CollectScreens(stack);
    return n ? stack[n - 1].screen : nullptr;
}

bool Services::BlocksInput() const {
    const SimulatedScreen* top = TopScreen();
    return top && top->fullScreen;
}

bool Services::PressButton(int index) {
    ScreenStack stack;
    // Counts down without wrapping below zero: with 3 screens it visits 2, 1 and 0.
    for (std::size_t i = CollectScreens(stack); i-- > 0;) {
        if (stack[i].screen->buttons.empty()) continue;
        // The first screen from the front that has buttons settles the result. With two buttons
        // there, index 2 returns false even if a screen behind it has three.
        if (index < 0 || static_cast<std::size_t>(index) >= stack[i].screen->buttons.size()) return false;
        return stack[i].press(*this, index);
    }
    return false;
}

bool Services::HandlePress(glm::vec2 point, glm::vec2 screenSize) {
    ScreenStack stack;
    for (std::size_t i = CollectScreens(stack); i-- > 0;) {
        const ScreenLayout layout = LayoutScreen(*stack[i].screen, screenSize);
        const int button = ButtonAt(layout, point);
        if (button >= 0) {
            // The press counts as taken whatever the handler returns. Nothing reads the stack
            // afterwards, since the handler may change which screens are up.
            stack[i].press(*this, button);
            return true;
        }
        // A press that misses the buttons is still swallowed by a full-screen screen or by the
        // panel under it. Otherwise the next screen behind is asked, and a press that no screen
        // takes is left to the game.
        if (stack[i].screen->fullScreen || layout.panel.Contains(point)) return true;
    }
    return false;
}

void Services::Draw(CanvasDrawList& list, glm::vec2 screenSize) const {
    ScreenStack stack;
    const std::size_t n = CollectScreens(stack);
    // Later screens are appended after earlier ones, which puts the frontmost last in the list.
    for (std::size_t i = 0; i < n; ++i) DrawScreen(*stack[i].screen, screenSize, list, _text);
}

}  // namespace mw
