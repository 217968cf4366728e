#pragma once
// The leveling variables: the data asset of tuning values a level scene's leveling manager serves.
// LevelingVariablesBase carries what the template needs; KVLevelVariable is the puzzle's record of
// physics and feel values, shared by every level of a pipeline. Defaults are those of a new asset.
#include <glm/vec3.hpp>

#include "framework/pipeline/level_pipeline.h"
#include "platform/core/asset_database.h"

namespace mw::BaseTemplate {

class LevelingVariablesBase : public DataAsset {
    MW_ASSET(LevelingVariablesBase, DataAsset)

  public:
    static void Describe(TypeBuilder<LevelingVariablesBase>& t);

    // Requested from the engine when the leveling manager initialises.
    int TargetFrameRate = 60;
    // Replaced in memory by the chosen pipeline variant (KVLevelManager, KVEntryLoader); every
    // reader of this shared asset then sees that variant until the process ends.
    AssetRef<LevelPipelineScriptable> LevelPipeline;
};

}  // namespace mw::BaseTemplate

namespace mw {

class KVLevelVariable : public BaseTemplate::LevelingVariablesBase {
    MW_ASSET(KVLevelVariable, BaseTemplate::LevelingVariablesBase)

  public:
    static void Describe(TypeBuilder<KVLevelVariable>& t);

    // "Physic"
    float TimeScale = 1.8f;
    float MaxTimeScale = 3.0f;
    float CannonTimeScale = 2.2f;
    float CannonMaxTimeScale = 3.0f;
    float IncreaseStep = 0.33f;
    glm::vec3 Gravity{0, 0, 0};
    glm::vec3 CannonGravity{0, 0, 0};
    glm::vec3 MaxGravity{0, 0, 0};
    glm::vec3 CannonMaxGravity{0, 0, 0};
    float PressionDown = 2.0f;
    // "Emitter"
    float ButtonDelay = 0;  // seconds
    float StartForce = 100;
    float StartForceCannon = 100;
    bool AllowHold = false;
    // "Bumper"
    float MarbleMaxScale = 0.6f;
    float MarbleMinScale = 0.6f;
    float BumperEdge1 = 0.6f;
    float BumperEdge2 = 0.85f;
    float BumperSowFactor = 0.5f;
    bool BumperApplyTorque = true;
};

}  // namespace mw
