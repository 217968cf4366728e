#pragma once
// The choice of the level-pipeline variant shared by the entry loader and the level manager.
#include <string_view>
#include <vector>

#include "framework/leveling/leveling_variables.h"

namespace mw {
class PreferenceStore;
}

namespace mw::BaseTemplate {

// Makes variants[stored "LevelPipeline"] the pipeline of `vars` and logs
// "KVLevelManager : using pipeline variant " + n. An index outside `variants` is logged as an error
// and variant 0 is used; with no variants, an empty entry or no variables the pipeline is left as it
// is. Answers the index used, or -1 when nothing changed.
int ApplyPipelineVariant(std::string_view owner, LevelingVariablesBase* vars,
                         const std::vector<AssetRef<LevelPipelineScriptable>>& variants,
                         const PreferenceStore& prefs);

}  // namespace mw::BaseTemplate
