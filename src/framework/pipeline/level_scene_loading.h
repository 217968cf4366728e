#pragma once
// Moving on to a level: the one way the entry scene, the end screens and the puzzle's manager load
// the stored level's scene.
//
// The rule: the scene AdvancedEntryLoader::GetScenePath picks for the stored level ("LEVEL_ID").
// The caller's fallback scene instead when there is no pipeline, when the pipeline plays one scene
// over and over (ReloadSameScene), or when no scene is found for the level (GetScenePath has logged
// why). The entry scene falls back to a build index; a level scene reloads itself.
// Main thread; the load takes effect at the start of the next frame.
#include <string>

#include "framework/pipeline/level_pipeline.h"

namespace mw {
class Engine;
}

namespace mw::BaseTemplate {

// The scene that stands in for the stored level's: a build index, or the active scene reloaded.
struct FallbackScene {
    static FallbackScene BuildIndex(int index) { return FallbackScene{index}; }
    static FallbackScene ActiveScene() { return FallbackScene{}; }
    int buildIndex = -1;  // negative: the active scene
};

struct LevelSceneChoice {
    enum class Reason { StoredLevel, NoPipeline, ReloadSameScene, NoSceneFound };
    Reason reason = Reason::NoPipeline;
    std::string path;  // the stored level's scene when reason is StoredLevel
    bool UsesFallback() const { return reason != Reason::StoredLevel; }
};

// Decides by the rule, without loading (callers that log the decision first).
LevelSceneChoice ChooseLevelScene(const LevelPipelineScriptable* pipeline);
// Loads what `choice` decided.
void LoadLevelScene(Engine& engine, const LevelSceneChoice& choice, FallbackScene fallback, bool async);
// Both at once.
LevelSceneChoice LoadStoredLevelScene(Engine& engine, const LevelPipelineScriptable* pipeline,
                                      FallbackScene fallback, bool async);
// Loads the active scene again (by its build index, else its path); nothing without one.
void ReloadActiveScene(Engine& engine, bool async);

}  // namespace mw::BaseTemplate
