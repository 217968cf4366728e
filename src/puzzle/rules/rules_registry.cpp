#include "puzzle/rules/rules_registry.h"

#include "platform/core/command_table.h"
#include "platform/core/type_registry_impl.h"
#include "platform/physics/rigid_body.h"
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
            if (!manager) throw CommandError("no KVGameManager in the scene");
            int done = 0;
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
}

}  // namespace mw
