/*
 * Picks a pipeline variant by the stored preference and writes it into the leveling variables.
 * Every check that can fail comes before the single write, so a result of -1 means the variables
 * were not touched.
 */
#include "framework/leveling/pipeline_variant.h"

#include <string>

#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"

namespace mw::BaseTemplate {

int ApplyPipelineVariant(std::string_view owner, LevelingVariablesBase* vars,
                         const std::vector<AssetRef<LevelPipelineScriptable>>& variants,
                         const PreferenceStore& prefs) {
    const std::string who(owner);
    int n = prefs.GetInt("LevelPipeline", 0);
    if (!vars) {
        Log::Error(who + " : no leveling variables to set the pipeline variant on");
        return -1;
    }
    if (variants.empty()) {
        Log::Error(who + " : ABPipelines is empty; the pipeline is left as it is");
        return -1;
    }
    // Signed, so that a negative stored index compares correctly with it.
    const int count = static_cast<int>(variants.size());
    // With 3 variants a stored 3 or -1 falls back to variant 0, and 0 is returned. The store is
    // const here, so the bad value stays and is reported again on the next call.
    if (n < 0 || n >= count) {
        Log::Error(who + " : LevelPipeline " + std::to_string(n) + " is outside ABPipelines (" +
                   std::to_string(count) + " variants); using variant 0");
        n = 0;
    }
    // Also reached after the fallback, so an empty variant 0 leaves the pipeline alone; no other
    // entry is tried.
    if (!variants[static_cast<std::size_t>(n)]) {
        Log::Error(who + " : ABPipelines[" + std::to_string(n) + "] is empty; the pipeline is left as it is");
        return -1;
    }
    vars->LevelPipeline = variants[static_cast<std::size_t>(n)];
    Log::Info("KVLevelManager : using pipeline variant " + std::to_string(n));
    return n;
}

}  // namespace mw::BaseTemplate
