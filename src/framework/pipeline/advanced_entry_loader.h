#pragma once
// AdvancedEntryLoader: the entry scene's loader. It waits for the remote values (Remote's fetched
// event), for the publisher SDK (the ads manager calls Load) or for a time-out, then loads the scene
// of the stored level by the pipeline's scene rule. The same rule (GetScenePath) serves the end
// screens and the puzzle's manager when they move to the next level.
//
// Load() may be called by several triggers before the level scene replaces the entry scene; each
// call picks the same scene and the engine carries out the last request at the next frame.
#include <string>
#include <vector>

#include "framework/leveling/leveling_variables.h"
#include "framework/pipeline/level_pipeline.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"

namespace mw::BaseTemplate {

class AdvancedEntryLoader : public Component {
    MW_COMPONENT(AdvancedEntryLoader, Component)

  public:
    static void Describe(TypeBuilder<AdvancedEntryLoader>& t);

    // Loads the scene of the stored level (or _firstSceneIndex when the pipeline reloads one scene).
    virtual void Load();

    // The scene path of the stored level ("LEVEL_ID") for `vars`, banned scenes left out.
    static std::string GetScenePath(const LevelPipelineScriptable& vars);
    // The same for a given level.
    static std::string GetScenePath(const LevelPipelineScriptable& vars, int levelIndex);
    // The scenes of `scenes` not banned by the remote values, in order.
    static std::vector<SceneReference> RemoveBannedScenes(const std::vector<SceneReference>& scenes);
    // The scene rule: tutorial scenes once, then the looping scenes over and over. With no looping
    // scene past the tutorial: the last tutorial scene, else the build's first level scene (index 1),
    // else "" — each with an error line. A negative level counts as 0.
    static std::string GetScenePath(const std::vector<SceneReference>& tutorialScenes,
                                    const std::vector<SceneReference>& loopingScenes, int lastLevel);
    // The scene's file name (no folder, no extension) is listed in the remote values "banned_lvl1"
    // or "banned_lvl2" (comma-separated, exact, case-sensitive). False without a Remote.
    static bool IsLevelBanned(const std::string& path);

    void OnStart() override;
    void OnPhysicsStep() override;
    void OnDestroyed() override;

    // Designer values.
    AssetRef<LevelingVariablesBase> _levelVariable;
    bool _loadOnRemoteFetched = true;
    bool _loadOnTimeOut = true;
    float _maxLoadingDuration = 5;  // seconds from the entry scene's load
    int _firstSceneIndex = 1;

  protected:
    void UnsubscribeFromRemote();

  private:
    void OnRemoteFetched();

    Ref<Component> _remote;
    SubscriptionId _remoteSubscription = 0;
};

}  // namespace mw::BaseTemplate
