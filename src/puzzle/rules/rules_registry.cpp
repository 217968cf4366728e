/*
 * Registers the puzzle's manager type and gives the automation driver two commands that report on
 * the running level as JSON without changing it. Both look the manager up again on each call, so
 * no pointer outlives a scene change. They differ when there is no manager: read_moves fails with
 * an error, while read_cannon still answers, with zeros for the manager's two counts.
 */
#include "puzzle/rules/rules_registry.h"

#include "platform/core/command_table.h"
#include "platform/core/engine.h"
#include "platform/core/type_registry_impl.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/preference_store.h"
#include "puzzle/cannon/coin.h"
#include "puzzle/cannon/coin_position.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/rules/kv_game_manager.h"
#include "puzzle/stops/marble_stop.h"

namespace mw {

void RegisterPuzzleRulesTypes() {
    RegisterTypes<KVGameManager>();
}

void RegisterPuzzleRulesCommands() {
    CommandTable::Global().Add(
        "read_moves",
        "the puzzle's move count, required stops (total, done), whether the level is won, and once won its "
        "score (stars) and reward",
        [](Engine&, const nlohmann::json&) -> nlohmann::json {
            KVGameManager* manager = KVGameManager::Instance();
            // An error, not zeros, so a scene without the manager can't be mistaken for a level
            // with no moves yet.
            if (!manager) throw CommandError("no KVGameManager in the scene");
            int done = 0;
            // A stop that no longer exists counts as not done but keeps its place in "required":
            // three slots with one gone and two done give 3 and 2.
            for (const Ref<MarbleStop>& slot : manager->RequiredSlots())
                if (MarbleStop* stop = slot.Get(); stop && stop->IsDone()) ++done;
            // The score and reward are the level's only once it is won; before that they are null.
            const bool won = manager->Succes();
            return {{"moves", manager->MoveCount()},
                    {"required", manager->RequiredSlots().size()},
                    {"requiredDone", done},
                    {"succes", won},
                    {"score", won ? nlohmann::json(manager->Score()) : nlohmann::json()},
                    {"reward", won ? nlohmann::json(manager->Reward()) : nlohmann::json()}};
        });
    CommandTable::Global().Add("read_cannon",
                               "the cannon run: levels left (\"cannon_mode\"), coins laid out and collected "
                               "in this level, coins and "
                               "markers still on the board",
                               [](Engine& engine, const nlohmann::json&) -> nlohmann::json {
                                   KVGameManager* manager = KVGameManager::Instance();
                                   int coins = 0;
                                   // A collected coin, or one on its way out, is off the board
                                   // even while its object still exists.
                                   for (Coin* c : engine.FindAll<Coin>())
                                       if (!c->IsBeingDestroyed() && !c->Collected()) ++coins;
                                   int markers = 0;
                                   for (CoinPosition* p : engine.FindAll<CoinPosition>())
                                       if (!p->IsBeingDestroyed()) ++markers;
                                   // The levels left come from the preferences, 0 when nothing is
                                   // stored, so they are reported even without a manager.
                                   return {{"levelsLeft", engine.Prefs().GetInt("cannon_mode", 0)},
                                           {"laidOut", manager ? manager->CoinsLaidOut() : 0},
                                           {"collected", manager ? manager->CoinsCollected() : 0},
                                           {"coinsOnBoard", coins},
                                           {"markers", markers}};
                               });
}

}  // namespace mw
