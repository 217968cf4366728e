#pragma once
// KVEntryLoader: the game's entry loader. On creation it picks the level-pipeline variant from the
// preference "LevelPipeline", clears the retry flag ("On_Retry") and schedules the return reminder;
// every Load picks the variant again first.
#include <vector>

#include "framework/pipeline/advanced_entry_loader.h"

namespace mw {

class KVEntryLoader : public BaseTemplate::AdvancedEntryLoader {
    MW_COMPONENT(KVEntryLoader, BaseTemplate::AdvancedEntryLoader)

  public:
    static void Describe(TypeBuilder<KVEntryLoader>& t);

    // Designer value: the entry scene's pipeline variants, indexed by "LevelPipeline".
    std::vector<AssetRef<BaseTemplate::LevelPipelineScriptable>> ABPipelines;

    void OnCreate() override;
    void Load() override;

  private:
    void ChoosePipelineVariant();
    void ScheduleReturnReminder();
};

}  // namespace mw
