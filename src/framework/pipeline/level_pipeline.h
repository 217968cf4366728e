#pragma once
// LevelPipelineScriptable: the level pipeline, an authored data asset. Tutorial scenes are played
// once, in order, for levels 0 to count - 1; looping scenes follow and then repeat; bonus scenes are
// offered now and then after a win. A bonus scene counts as played once the preference
// <scene path> + "_played" is not 0.
#include <string>
#include <vector>

#include "framework/pipeline/scene_reference.h"
#include "platform/core/asset_database.h"
#include "platform/core/type_info.h"

namespace mw::BaseTemplate {

class LevelPipelineScriptable : public DataAsset {
    MW_ASSET(LevelPipelineScriptable, DataAsset)

  public:
    static void Describe(TypeBuilder<LevelPipelineScriptable>& t);

    // Every level is played in the same scene: the entry loader loads its first level scene index
    // and the end screens reload the active scene.
    bool ReloadSameScene = true;
    std::vector<SceneReference> TutorialScenes;
    std::vector<SceneReference> LoopingScenes;
    std::vector<SceneReference> BonusScenes;
    // Spacing of bonus offers, in levels.
    int BonusSceneOccurenceStep = 7;

    // The first unplayed bonus scene at or after `index`, else the first unplayed one from the
    // start; when every one is played, index mod count (index itself for an empty list).
    int GetBonusSceneIndex(int index) const;
    // The path of the scene GetBonusSceneIndex picks; "" (with an error line) for an empty list.
    std::string GetBonusScenePath(int index) const;
    // True for an empty list.
    bool AreAllBonusScenesPlayed() const;
    // The preference that marks a bonus scene played.
    static std::string PlayedKey(const SceneReference& scene);

  private:
    bool IsPlayed(int i) const;
};

}  // namespace mw::BaseTemplate
