/*
 * Hands the framework's components and data assets to the engine's type registry in a single call.
 * The includes supply the declarations of the classes in the list, so a new type needs both its
 * header here and an entry in that list.
 */
#include "framework/framework_registry.h"

#include "framework/game_manager/game_manager.h"
#include "framework/game_manager/ui_manager.h"
#include "framework/items/item_object.h"
#include "framework/items/worlds_details.h"
#include "framework/leveling/kv_level_manager.h"
#include "framework/leveling/leveling_variables.h"
#include "framework/pipeline/advanced_entry_loader.h"
#include "framework/pipeline/demo_pipeline_test.h"
#include "framework/pipeline/kv_entry_loader.h"
#include "framework/pipeline/level_pipeline.h"
#include "framework/pooling/delayed_destroy.h"
#include "framework/pooling/delayed_pool_recycle.h"
#include "framework/pooling/pooled_effects.h"
#include "framework/pooling/pooling_manager.h"
#include "framework/remote/remote.h"
#include "framework/state/global_state_manager.h"
#include "framework/tools/game_state_control_panel.h"
#include "framework/tools/level_variables_debug_panel.h"
#include "framework/tools/re_loader.h"
#include "platform/core/type_registry_impl.h"

namespace mw {

void RegisterFrameworkTypes() {
    using namespace BaseTemplate;
    // Concrete classes such as GameManager are listed, while its template base GameManagerBase is
    // not. The using-directive above stays inside the function, so BaseTemplate's names do not
    // spill into the rest of mw.
    RegisterTypes<GlobalStateManager, GameManager, UIManager, LevelPipelineScriptable, LevelingVariablesBase,
                  KVLevelVariable, KVLevelManager, AdvancedEntryLoader, KVEntryLoader, DemoPipeLineTest,
                  Remote, ReLoader, PoolingManager, DelayedPoolRecycle, DelayedDestroy, PooledEffect,
                  LevelVariablesDebugPanel, ItemObject, AmbiantColorsPalette, GameStateControlPanel,
                  FPSTracker, WorldsDetails>();
}

}  // namespace mw
