/*
 * Registers one command that answers with a JSON snapshot of the worlds. Each call looks up
 * WorldUnlock and GameManager again and rereads the stored marks through WorldUnlock's key
 * builders, so the lambda keeps no state between calls.
 */
#include "meta/worlds/worlds_commands.h"

#include <nlohmann/json.hpp>

#include "framework/game_manager/game_manager.h"
#include "meta/worlds/world_unlock.h"
#include "platform/core/command_table.h"
#include "platform/core/engine.h"
#include "platform/prefs/preference_store.h"

namespace mw {

void RegisterWorldCommands() {
    CommandTable::Global().Add(
        "read_worlds",
        "the worlds: mode (\"worldsSetup\"), level count per world, the world the current level leads to, "
        "the gauge's progress through the block, and each world's name with its ready and unlocked marks",
        [](Engine& engine, const nlohmann::json&) -> nlohmann::json {
            WorldUnlock* worlds = WorldUnlock::Instance();
            // Without a WorldUnlock the command fails with an error, while a missing GameManager
            // only makes the level read as 0.
            if (!worlds) throw CommandError("no WorldUnlock in the scene");
            PreferenceStore& prefs = engine.Prefs();
            auto* gm = BaseTemplate::GameManager::Instance();
            const int level = gm ? gm->CurrentLevel() : 0;
            // Set to 1 only when the stored flag is exactly 1, which moves the gauge back one
            // level.
            const int r = prefs.GetInt("On_Retry", 0) == 1 ? 1 : 0;
            const int per = worlds->LevelPerWorld();
            nlohmann::json list = nlohmann::json::array();
            for (int i = 0; i < worlds->WorldCount(); ++i) {
                list.push_back({{"name", worlds->World(i)->WorldLabel},
                                {"background", worlds->World(i)->BackgroundItemObject},
                                {"ready", prefs.GetInt(WorldUnlock::ReadyKey(i), 0) != 0},
                                {"unlocked", prefs.GetInt(WorldUnlock::UnlockedKey(i), 0) != 0}});
            }
            // The double modulo keeps the gauge from going negative: with 5 levels per world,
            // level 7 gives 2/5 = 0.4, and level 0 with the retry flag gives -1, then 4, so 0.8.
            return {{"worldsSetup", prefs.GetInt("worldsSetup", 0)},
                    {"levelPerWorld", per},
                    {"currentLevel", level},
                    {"worldToUnlock", worlds->GetWorldToUnlock(-1)},
                    {"gauge", static_cast<double>(((level - r) % per + per) % per) / per},
                    {"lastUnlocked", prefs.GetInt("last_unlocked_world", -1)},
                    {"bannerRunning", worlds->Running()},
                    {"worlds", list}};
        });
}

}  // namespace mw
