/*
 * Builds the table of named commands through which a caller steers the simulated services and
 * reads back what they did. Each handler takes a JSON request, reaches Services through the engine
 * it is handed, and returns a JSON object, empty where there is nothing to report. The scripting
 * commands decide how a simulated service behaves next, and the read commands fetch recorded
 * entries and visible screens. Outcomes and delays are checked first, so a bad one raises
 * CommandError before anything is scripted.
 */
#include "platform/services/service_command_list.h"

#include <cmath>
#include <string>

#include "platform/core/command_table.h"
#include "platform/core/engine.h"
#include "platform/services/event_recorder.h"
#include "platform/services/services.h"

namespace mw {
namespace {

double DelayArg(const nlohmann::json& request) {
    const double delay = Arg<double>(request, "delay", 0.0);
    // The delay is optional and counts as 0 when left out; 0 passes, -0.5 throws.
    if (!std::isfinite(delay) || delay < 0) throw CommandError("\"delay\" must be a finite number >= 0");
    return delay;
}

// Looks the outcome up in the command's own table, whose length N is deduced from the array. Names
// passed on the way are gathered in known, so a miss ends with the full list: "skip" sent to
// script_interstitial throws with "show, fail", in table order.
template <class Enum, std::size_t N>
Enum OutcomeArg(const nlohmann::json& request, const std::pair<const char*, Enum> (&names)[N]) {
    const std::string outcome = Arg<std::string>(request, "outcome");
    std::string known;
    for (auto& [name, value] : names) {
        if (outcome == name) return value;
        known += known.empty() ? "" : ", ";
        known += name;
    }
    throw CommandError("\"outcome\" must be one of: " + known);
}

nlohmann::json ScreenToJson(const SimulatedScreen& s) {
    nlohmann::json j{{"kind", ToString(s.kind)},
                     {"title", s.title},
                     {"body", s.body},
                     {"buttons", s.buttons},
                     {"fullScreen", s.fullScreen}};
    // A negative value is left out of the reply, so a reader must treat the field as optional; 0
    // is still sent.
    if (s.secondsLeft >= 0) j["secondsLeft"] = s.secondsLeft;
    return j;
}

}  // namespace

const std::vector<ServiceCommand>& ServiceCommands() {
    // The lambda runs once, on the first call, and the static keeps the vector alive, so the
    // returned reference stays valid for later callers.
    static const std::vector<ServiceCommand> commands = [] {
        std::vector<ServiceCommand> list;
        // add holds list by reference and is used only while the table is built. The stored
        // handlers capture nothing and are given the engine on each call.
        auto add = [&list](const char* name, const char* help, CommandHandler handler) {
            list.push_back({name, help, std::move(handler)});
        };

        add("script_rewarded_video",
            "outcome of the next rewarded video: {\"outcome\": \"reward\"|\"close_early\"|\"fail\"|"
            "\"unavailable\", \"delay\": s}",
            [](Engine& engine, const nlohmann::json& request) -> nlohmann::json {
                static constexpr std::pair<const char*, RewardedOutcome> kNames[] = {
                    {"reward", RewardedOutcome::Reward},
                    {"close_early", RewardedOutcome::CloseEarly},
                    {"fail", RewardedOutcome::Fail},
                    {"unavailable", RewardedOutcome::Unavailable}};
                // Read ahead of the call below, so a request wrong in both fields is reported for
                // its outcome. DelayArg then throws before ScriptRewardedVideo runs.
                const RewardedOutcome outcome = OutcomeArg(request, kNames);
                engine.GetModule<Services>().SimulatedAds().ScriptRewardedVideo(outcome, DelayArg(request));
                return nlohmann::json::object();
            });
        add("set_rewarded_video_available", "make rewarded videos available or not: {\"available\": true}",
            [](Engine& engine, const nlohmann::json& request) -> nlohmann::json {
                engine.GetModule<Services>().SimulatedAds().SetRewardedVideoAvailable(
                    Arg<bool>(request, "available"));
                return nlohmann::json::object();
            });
        add("script_interstitial",
            "outcome of the next interstitial: {\"outcome\": \"show\"|\"fail\", \"delay\": s}",
            [](Engine& engine, const nlohmann::json& request) -> nlohmann::json {
                static constexpr std::pair<const char*, InterstitialOutcome> kNames[] = {
                    {"show", InterstitialOutcome::Show}, {"fail", InterstitialOutcome::Fail}};
                const InterstitialOutcome outcome = OutcomeArg(request, kNames);
                engine.GetModule<Services>().SimulatedAds().ScriptInterstitial(outcome, DelayArg(request));
                return nlohmann::json::object();
            });
        add("script_purchase",
            "answer to the next purchase confirmation: {\"outcome\": \"confirm\"|\"cancel\"|\"fail\"}",
            [](Engine& engine, const nlohmann::json& request) -> nlohmann::json {
                static constexpr std::pair<const char*, PurchaseOutcome> kNames[] = {
                    {"confirm", PurchaseOutcome::Confirm},
                    {"cancel", PurchaseOutcome::Cancel},
                    {"fail", PurchaseOutcome::Fail}};
                // Only the outcome is read here; a "delay" sent along has no effect.
                engine.GetModule<Services>().SimulatedStore().ScriptPurchase(OutcomeArg(request, kNames));
                return nlohmann::json::object();
            });
        add("make_sdk_ready", "the publisher SDK becomes ready on the next frame",
            [](Engine& engine, const nlohmann::json&) -> nlohmann::json {
                engine.GetModule<Services>().SimulatedSdk().MakeReadyNow();
                return nlohmann::json::object();
            });
        add("make_analytics_config_ready",
            "the analytics remote configuration becomes ready on the next frame",
            [](Engine& engine, const nlohmann::json&) -> nlohmann::json {
                engine.GetModule<Services>().SimulatedAnalyticsService().MakeRemoteConfigReadyNow();
                return nlohmann::json::object();
            });
        add("read_service_records",
            "entries a service recorded since the last read: {\"service\": \"analytics\"}",
            [](Engine& engine, const nlohmann::json& request) -> nlohmann::json {
                const std::string name = Arg<std::string>(request, "service");
                EventRecorder* recorder = engine.GetModule<Services>().FindRecorder(name);
                // A mistyped name ends here, and the error lists the valid ones from
                // kRecorderNames.
                if (!recorder) {
                    std::string known;
                    for (const char* n : Services::kRecorderNames)
                        known += (known.empty() ? "" : ", ") + std::string(n);
                    throw CommandError("unknown \"service\"; one of: " + known);
                }
                // TakeUnread moves the recorder's cursor, so an entry is handed out once and a
                // second reader of the same service would miss those taken here. With nothing new
                // the reply holds an empty array.
                return {{"entries", recorder->TakeUnread()}};
            });
        add("read_service_screens", "the simulated service screens on show, back to front",
            [](Engine& engine, const nlohmann::json&) -> nlohmann::json {
                // Starting from an explicit array makes the reply [] when no screen shows; a
                // default json would be null.
                nlohmann::json screens = nlohmann::json::array();
                for (const SimulatedScreen& s : engine.GetModule<Services>().VisibleScreens())
                    screens.push_back(ScreenToJson(s));
                return {{"screens", std::move(screens)}};
            });
        add("press_service_button", "press a button of the frontmost service screen: {\"index\": 0}",
            [](Engine& engine, const nlohmann::json& request) -> nlohmann::json {
                // The result of PressButton is passed back as it is, so the caller must read
                // "pressed" to learn what came of the press.
                return {{"pressed", engine.GetModule<Services>().PressButton(Arg<int>(request, "index"))}};
            });
        return list;
    }();
    return commands;
}

}  // namespace mw
