/*
 * Lets the automation driver read and change the global game state and read the current level. The
 * handlers look up the state manager or the game manager on every call, so they keep no pointer to
 * a component whose scene may since have been unloaded. Both state commands answer through one
 * helper and therefore have the same shape. A bad argument or an absent state manager leaves a
 * handler as a CommandError.
 */
#include <nlohmann/json.hpp>

#include "framework/framework_registry.h"
#include "framework/game_manager/game_manager_base.h"
#include "framework/leveling/stored_level.h"
#include "framework/state/global_state_manager.h"
#include "platform/core/command_table.h"
#include "platform/core/engine.h"
#include "platform/prefs/preference_store.h"

namespace mw {

namespace {

using BaseTemplate::GameState;
using BaseTemplate::GlobalStateManager;

nlohmann::json StateAnswer(const GlobalStateManager& gs) {
    return {{"state", BaseTemplate::ToString(gs.CurrentGameState)},
            {"value", static_cast<int>(gs.CurrentGameState)},
            {"startState", BaseTemplate::ToString(gs.StartState)}};
}

// Turns an absent manager into a command error, so callers can use the reference without a null
// check.
GlobalStateManager& RequireStateManager() {
    GlobalStateManager* gs = GlobalStateManager::Instance();
    if (!gs) throw CommandError("no GlobalStateManager in the loaded scenes");
    return *gs;
}

// Accepts a state by name or by number. The contains() check must come first, because reading an
// absent key from a const JSON object is undefined. A fractional number such as 1.0 is not an
// integer to the JSON library and falls through to the last error.
GameState StateArgument(const nlohmann::json& request) {
    if (!request.contains("state")) throw CommandError("missing \"state\"");
    const nlohmann::json& v = request["state"];
    if (v.is_string()) {
        if (auto s = BaseTemplate::ParseGameState(v.get<std::string>())) return *s;
        throw CommandError("unknown state \"" + v.get<std::string>() +
                           "\" (MAIN_MENU, GAME, SUCCESS, FAILURE)");
    }
    if (v.is_number_integer()) {
        const auto n = v.get<long long>();
        // Checked before the cast, so 4 or -1 is refused instead of becoming a GameState without a
        // name.
        if (n >= 0 && n <= 3) return static_cast<GameState>(n);
        throw CommandError("state " + std::to_string(n) + " is outside 0..3");
    }
    throw CommandError("bad \"state\": a name or a number");
}

}  // namespace

void RegisterFrameworkCommands() {
    RegisterToolCommands();
    CommandTable& table = CommandTable::Global();
    table.Add("read_game_state", "the global game state: state (name), value, startState",
              [](Engine&, const nlohmann::json&) { return StateAnswer(RequireStateManager()); });
    table.Add("set_game_state",
              "{\"state\": \"GAME\" or 1}: changes the global game state (events run at once)",
              [](Engine&, const nlohmann::json& request) {
                  // Parsed before the manager is looked up, so a bad argument is reported first
                  // and changes nothing.
                  const GameState state = StateArgument(request);
                  GlobalStateManager& gs = RequireStateManager();
                  gs.ChangeGameState(state);
                  // Read back from the manager instead of echoing the request, so the answer shows
                  // the state it holds after the change.
                  return StateAnswer(gs);
              });
    table.Add("read_level",
              "level (current, 0-based), launchedLevel (-1 none, null without a game manager), scene",
              [](Engine& engine, const nlohmann::json&) {
                  nlohmann::json answer;
                  if (auto* gm = engine.FindAny<BaseTemplate::IGameManager>()) {
                      answer["level"] = gm->CurrentLevel();
                      answer["launchedLevel"] = gm->LaunchedLevel();
                      answer["bonusLevel"] = gm->IsBonusLevel();
                  } else {
                      // Without a game manager the level comes from the preference store. The two
                      // nulls below mean unknown, unlike the -1 and false a manager can report.
                      answer["level"] = BaseTemplate::StoredLevel(engine.Prefs());
                      answer["launchedLevel"] = nullptr;
                      answer["bonusLevel"] = nullptr;
                  }
                  const Scene* scene = engine.ActiveScene();
                  // Both branches must be JSON values for the conditional to compile; the empty
                  // one makes "scene" null when no scene is active.
                  answer["scene"] = scene ? nlohmann::json{{"name", scene->Name()},
                                                           {"path", scene->Path()},
                                                           {"buildIndex", scene->BuildIndex()}}
                                          : nlohmann::json();
                  return answer;
              });
}

}  // namespace mw
