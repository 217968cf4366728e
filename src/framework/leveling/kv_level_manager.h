#pragma once
// KVLevelManager: the puzzle's leveling manager. On creation it makes the pipeline variant chosen by
// the preference "LevelPipeline" the pipeline of its (shared) leveling variables.
#include <vector>

#include "framework/leveling/leveling_manager_base.h"
#include "framework/leveling/leveling_variables.h"

namespace mw {

class KVLevelManager;
using KVLevelManagerBase = BaseTemplate::LevelingManagerBase<KVLevelManager, KVLevelVariable>;

class KVLevelManager : public KVLevelManagerBase {
    MW_COMPONENT(KVLevelManager, KVLevelManagerBase)

  public:
    static void Describe(TypeBuilder<KVLevelManager>& t);

    // Designer value: the pipeline variants, indexed by the preference "LevelPipeline".
    std::vector<AssetRef<BaseTemplate::LevelPipelineScriptable>> ABPipelines;

    void OnCreate() override;
};

}  // namespace mw
