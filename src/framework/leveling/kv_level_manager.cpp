/*
 * Registers the puzzle manager's variant list and applies the chosen pipeline variant when the
 * component is created.
 */
#include "framework/leveling/kv_level_manager.h"

#include "framework/leveling/leveling_manager_base_fields.h"
#include "framework/leveling/pipeline_variant.h"

namespace mw {

// Instantiated here because the body lives in leveling_manager_base_fields.h, which
// leveling_manager_base.h does not include.
template void KVLevelManagerBase::Describe(TypeBuilder<KVLevelManagerBase>& t);

void KVLevelManager::Describe(TypeBuilder<KVLevelManager>& t) {
    t.Field("ABPipelines", &KVLevelManager::ABPipelines);
}

// The returned index is ignored: on failure the error is logged and the variables keep the
// pipeline they had.
void KVLevelManager::OnCreate() {
    BaseTemplate::ApplyPipelineVariant(kTypeName, m_LevelingVariables.get(), ABPipelines,
                                       GetEngine().Prefs());
}

}  // namespace mw
