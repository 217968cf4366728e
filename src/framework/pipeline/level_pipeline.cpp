/*
 * Reads and writes scene references and pipeline assets, and picks which bonus scene comes next.
 * Whether a bonus scene was played is not kept in the asset: IsPlayed looks it up in the engine's
 * preferences under the key from PlayedKey. The key is built from the scene path, so renaming a
 * scene makes it count as unplayed.
 */
#include "framework/pipeline/level_pipeline.h"

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"

namespace mw {

void FieldCodec<BaseTemplate::SceneReference, void>::Read(BaseTemplate::SceneReference& v,
                                                          const nlohmann::json& j, LoadContext&) {
    if (j.is_string()) {
        v.scenePath = j.get<std::string>();
    } else if (j.is_object() && j.contains("scenePath") && j["scenePath"].is_string()) {
        v.scenePath = j["scenePath"].get<std::string>();
    } else {
        // Any other shape, including an object whose scenePath is not a string, is refused rather
        // than read as an empty path.
        throw FieldError("expected a scene path string or {\"scenePath\": \"...\"}");
    }
}

nlohmann::json FieldCodec<BaseTemplate::SceneReference, void>::Write(const BaseTemplate::SceneReference& v,
                                                                     SaveContext&) {
    // Writes the plain string form, so a reference authored as an object becomes a string once
    // saved.
    return v.scenePath;
}

}  // namespace mw

namespace mw::BaseTemplate {

void LevelPipelineScriptable::Describe(TypeBuilder<LevelPipelineScriptable>& t) {
    t.Field("ReloadSameScene", &LevelPipelineScriptable::ReloadSameScene);
    t.Field("TutorialScenes", &LevelPipelineScriptable::TutorialScenes);
    t.Field("LoopingScenes", &LevelPipelineScriptable::LoopingScenes);
    t.Field("BonusScenes", &LevelPipelineScriptable::BonusScenes);
    t.Field("BonusSceneOccurenceStep", &LevelPipelineScriptable::BonusSceneOccurenceStep);
}

std::string LevelPipelineScriptable::PlayedKey(const SceneReference& scene) {
    return scene.scenePath + "_played";
}

// The index is not checked here; callers keep it within BonusScenes. Without an engine each scene
// counts as unplayed.
bool LevelPipelineScriptable::IsPlayed(int i) const {
    Engine* engine = Engine::Current();
    if (!engine) return false;
    return engine->Prefs().GetInt(PlayedKey(BonusScenes[static_cast<std::size_t>(i)]), 0) != 0;
}

int LevelPipelineScriptable::GetBonusSceneIndex(int index) const {
    const int count = static_cast<int>(BonusScenes.size());
    // Keeps the modulo below from dividing by zero. The index returned is then no valid position,
    // which is why GetBonusScenePath tests for an empty list first.
    if (count == 0) return index;
    for (int i = index < 0 ? 0 : index; i < count; ++i)
        if (!IsPlayed(i)) return i;
    // Second pass from the start: with 3 scenes, index 2 and only scene 2 played, the first loop
    // finds nothing and this one returns 0.
    for (int i = 0; i < count; ++i)
        if (!IsPlayed(i)) return i;
    // Adding count before the second modulo keeps a negative index in range: for -1 and 3 scenes,
    // -1 % 3 is -1, then 2.
    return ((index % count) + count) % count;
}

std::string LevelPipelineScriptable::GetBonusScenePath(int index) const {
    if (BonusScenes.empty()) {
        Log::Error("LevelPipelineScriptable : " + AssetPath() + " has no bonus scene");
        return {};
    }
    return BonusScenes[static_cast<std::size_t>(GetBonusSceneIndex(index))].scenePath;
}

bool LevelPipelineScriptable::AreAllBonusScenesPlayed() const {
    for (int i = 0; i < static_cast<int>(BonusScenes.size()); ++i)
        if (!IsPlayed(i)) return false;
    return true;
}

}  // namespace mw::BaseTemplate
