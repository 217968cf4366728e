/*
 * Separates deciding which level scene to load from loading it. ChooseLevelScene gives a reason
 * and perhaps a path, and LoadLevelScene turns that, with the caller's fallback, into one engine
 * request. LoadStoredLevelScene runs both and returns the choice, so its caller can still see the
 * reason.
 */
#include "framework/pipeline/level_scene_loading.h"

#include "framework/pipeline/advanced_entry_loader.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace mw::BaseTemplate {

LevelSceneChoice ChooseLevelScene(const LevelPipelineScriptable* pipeline) {
    using Reason = LevelSceneChoice::Reason;
    if (!pipeline) return {Reason::NoPipeline, {}};
    // Returns before the scene lists are looked at, so neither bans nor the stored level matter in
    // this mode.
    if (pipeline->ReloadSameScene) return {Reason::ReloadSameScene, {}};
    std::string path = AdvancedEntryLoader::GetScenePath(*pipeline);
    if (path.empty()) return {Reason::NoSceneFound, {}};
    return {Reason::StoredLevel, std::move(path)};
}

void LoadLevelScene(Engine& engine, const LevelSceneChoice& choice, FallbackScene fallback, bool async) {
    if (!choice.UsesFallback()) {
        engine.LoadScene(choice.path, async);
    } else if (fallback.buildIndex >= 0) {
        engine.LoadScene(fallback.buildIndex, async);
    } else {
        // A negative build index is the mark FallbackScene::ActiveScene leaves.
        ReloadActiveScene(engine, async);
    }
}

LevelSceneChoice LoadStoredLevelScene(Engine& engine, const LevelPipelineScriptable* pipeline,
                                      FallbackScene fallback, bool async) {
    LevelSceneChoice choice = ChooseLevelScene(pipeline);
    LoadLevelScene(engine, choice, fallback, async);
    return choice;
}

void ReloadActiveScene(Engine& engine, bool async) {
    Scene* scene = engine.ActiveScene();
    if (!scene) return;
    // A scene with a negative build index has to be requested by path.
    if (scene->BuildIndex() >= 0) {
        engine.LoadScene(scene->BuildIndex(), async);
    } else {
        engine.LoadScene(scene->Path(), async);
    }
}

}  // namespace mw::BaseTemplate
