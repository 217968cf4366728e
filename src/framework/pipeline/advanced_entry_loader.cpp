/*
 * Turns the stored level number into a scene and asks the engine to load it, once the remote
 * values arrive or a time-out passes. OnStart subscribes to the remote event and OnPhysicsStep
 * watches the clock; both lead to Load, which takes its decision from ChooseLevelScene, and that
 * comes back here to the static GetScenePath overloads. Banned scenes are filtered out before an
 * index is computed, so a ban also shifts the scenes of later levels. The Remote reference and the
 * subscription id are set together and cleared together.
 */
#include "framework/pipeline/advanced_entry_loader.h"

#include "framework/leveling/stored_level.h"
#include "framework/pipeline/level_scene_loading.h"
#include "framework/remote/remote.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"

namespace mw::BaseTemplate {

namespace {

// "scenes/level_03" -> "level_03"; a ".scene.json" suffix counts as one extension.
std::string SceneFileName(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    constexpr std::string_view kSceneSuffix = ".scene.json";
    // The strict size test keeps a file called just ".scene.json" from being cut to nothing; it
    // goes to the next branch and becomes ".scene".
    if (name.size() > kSceneSuffix.size() && name.ends_with(kSceneSuffix)) {
        name.resize(name.size() - kSceneSuffix.size());
    } else if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) {
        // A dot at position 0 is not taken as an extension, so a name such as ".hidden" stays
        // whole.
        name.resize(dot);
    }
    return name;
}

// Without an engine there are no preferences to read, and level 0 stands in.
int CurrentStoredLevel() {
    Engine* engine = Engine::Current();
    return engine ? StoredLevel(engine->Prefs()) : 0;
}

std::string LogTail(int lastLevel, const char* countName, std::size_t count, const std::string& path) {
    return std::to_string(lastLevel) + ", " + countName + " count : " + std::to_string(count) + ", " + path;
}

}  // namespace

void AdvancedEntryLoader::Describe(TypeBuilder<AdvancedEntryLoader>& t) {
    t.Field("_levelVariable", &AdvancedEntryLoader::_levelVariable);
    t.Field("_loadOnRemoteFetched", &AdvancedEntryLoader::_loadOnRemoteFetched);
    t.Field("_loadOnTimeOut", &AdvancedEntryLoader::_loadOnTimeOut);
    t.Field("_maxLoadingDuration", &AdvancedEntryLoader::_maxLoadingDuration);
    t.Field("_firstSceneIndex", &AdvancedEntryLoader::_firstSceneIndex);
}

void AdvancedEntryLoader::OnStart() {
    // With the flag off nothing is subscribed, which leaves the time-out or an outside call to
    // Load as the trigger.
    if (!_loadOnRemoteFetched) return;
    Remote* remote = Remote::Instance();
    // No Remote means the fetched event can never come, so the load starts at once instead of
    // waiting for the time-out.
    if (!remote) {
        Load();
        return;
    }
    _remote = Ref<Component>(remote);
    _remoteSubscription = remote->OnRemoteFetched.Subscribe([this] { OnRemoteFetched(); });
}

void AdvancedEntryLoader::OnRemoteFetched() {
    Log::Info("Advanced EntryLoader : loading (remote fetched");
    Load();
}

void AdvancedEntryLoader::OnPhysicsStep() {
    // There is no latch: past the limit, each physics step calls Load again until the entry scene
    // is gone. Load is virtual, so an override in a derived loader runs here too.
    if (_loadOnTimeOut && Time::SinceLevelLoad() > _maxLoadingDuration) Load();
}

void AdvancedEntryLoader::OnDestroyed() {
    // Remote outlives the entry scene: a handler left behind would call into a freed loader.
    UnsubscribeFromRemote();
}

void AdvancedEntryLoader::UnsubscribeFromRemote() {
    // The cast gives null for an empty reference and id 0 means "not subscribed", so a second call
    // does nothing. That matters because Load may unsubscribe first and OnDestroyed calls this
    // again.
    if (auto* remote = dynamic_cast<Remote*>(_remote.Get()); remote && _remoteSubscription)
        remote->OnRemoteFetched.Unsubscribe(_remoteSubscription);
    _remoteSubscription = 0;
    _remote.Reset();
}

void AdvancedEntryLoader::Load() {
    Engine& engine = GetEngine();
    // Null when either the leveling variables or their pipeline is unset. Both cases log an error
    // and carry on, ending in the load of _firstSceneIndex.
    const LevelPipelineScriptable* pipeline = _levelVariable ? _levelVariable->LevelPipeline.get() : nullptr;
    if (!pipeline) {
        Log::Error(std::string(TypeName()) + " : no level pipeline" +
                   (_levelVariable ? "" : " (no leveling variables)") + "; loading build index " +
                   std::to_string(_firstSceneIndex));
    } else {
        Log::Info(std::string("Advanced EntryLoader : Load reload : ") +
                  (pipeline->ReloadSameScene ? "True" : "False"));
    }
    using Reason = LevelSceneChoice::Reason;
    const LevelSceneChoice choice = ChooseLevelScene(pipeline);
    // These are the two outcomes in which the scene lists were searched. For NoPipeline and
    // ReloadSameScene the subscription stays until OnDestroyed. When OnRemoteFetched called Load,
    // the handler is removed while its own event is still being delivered.
    if (choice.reason == Reason::StoredLevel || choice.reason == Reason::NoSceneFound) {
        Log::Info("Advanced EntryLoader : loading with scene name " + choice.path);
        if (Remote::Instance()) UnsubscribeFromRemote();
    }
    if (choice.reason == Reason::NoSceneFound) Log::Error(std::string(TypeName()) + " : no scene to load");
    // The build index is used for each reason except StoredLevel, so a failed lookup still leaves
    // the entry scene.
    LoadLevelScene(engine, choice, FallbackScene::BuildIndex(_firstSceneIndex), false);
}

std::string AdvancedEntryLoader::GetScenePath(const LevelPipelineScriptable& vars) {
    return GetScenePath(vars, CurrentStoredLevel());
}

std::string AdvancedEntryLoader::GetScenePath(const LevelPipelineScriptable& vars, int levelIndex) {
    // Both lists are filtered before the rule counts them. With tutorials A, B, C and B banned,
    // level 1 gets C and level 2 already gets the first looping scene.
    return GetScenePath(RemoveBannedScenes(vars.TutorialScenes), RemoveBannedScenes(vars.LoopingScenes),
                        levelIndex);
}

std::vector<SceneReference> AdvancedEntryLoader::RemoveBannedScenes(
    const std::vector<SceneReference>& scenes) {
    std::vector<SceneReference> kept;
    kept.reserve(scenes.size());
    for (const SceneReference& s : scenes)
        if (!IsLevelBanned(s.scenePath)) kept.push_back(s);
    return kept;
}

std::string AdvancedEntryLoader::GetScenePath(const std::vector<SceneReference>& tutorialScenes,
                                              const std::vector<SceneReference>& loopingScenes,
                                              int lastLevel) {
    // Must come before the cast to size_t below, where -1 would turn into a huge index.
    if (lastLevel < 0) {
        Log::Error("AdvancedEntryLoader : level " + std::to_string(lastLevel) +
                   " is negative; using level 0");
        lastLevel = 0;
    }
    const std::size_t t = tutorialScenes.size();
    const std::size_t l = loopingScenes.size();
    const auto level = static_cast<std::size_t>(lastLevel);
    if (level < t) {
        const std::string& path = tutorialScenes[level].scenePath;
        Log::Info("AdvancedEntryLoader : loading tutorial scene , current index :" +
                  LogTail(lastLevel, "TutorialScenes", t, path));
        return path;
    }
    // Handled before the modulo further down, which would otherwise divide by zero.
    if (l == 0) {
        if (t > 0) {
            const std::string& path = tutorialScenes.back().scenePath;
            Log::Error("AdvancedEntryLoader : no looping scene for level " + std::to_string(lastLevel) +
                       "; loading the last tutorial scene " + path);
            return path;
        }
        Engine* engine = Engine::Current();
        // Entry 0 of the build order is passed over, so at least two entries are needed.
        if (engine && engine->BuildOrder().size() > 1) {
            const std::string& path = engine->BuildOrder()[1];
            Log::Error("AdvancedEntryLoader : no tutorial or looping scene for level " +
                       std::to_string(lastLevel) + "; loading the build's first level scene " + path);
            return path;
        }
        Log::Error("AdvancedEntryLoader : no tutorial or looping scene for level " +
                   std::to_string(lastLevel) + " and no level scene in the build");
        // ChooseLevelScene reads the empty path as NoSceneFound and the caller's fallback scene is
        // used.
        return {};
    }
    // First pass through the looping scenes: with 3 tutorial and 4 looping scenes, level 5 gives
    // looping index 2. The modulo below would give the same index; the separate branch only
    // changes the log line.
    if (level < t + l) {
        const std::string& path = loopingScenes[level - t].scenePath;
        Log::Info("AdvancedEntryLoader : loading Looping scene , current index :" +
                  LogTail(lastLevel, "LoopingScenes", l, path));
        return path;
    }
    // With the same 3 and 4 scenes, level 9 gives (9 - 3) % 4 = 2, the scene level 5 had.
    const std::string& path = loopingScenes[(level - t) % l].scenePath;
    Log::Info("AdvancedEntryLoader : loading Looping (With loop) scene , current index :" +
              LogTail(lastLevel, "LoopingScenes", l, path));
    return path;
}

bool AdvancedEntryLoader::IsLevelBanned(const std::string& path) {
    Remote* remote = Remote::Instance();
    if (!remote) return false;
    // Joining the two values with a comma lets one splitting pass cover both. Pieces are not
    // trimmed, so in "level_03, level_04" the second piece keeps its leading space and does not
    // match level_04.
    const std::string banned = remote->Value("banned_lvl1") + "," + remote->Value("banned_lvl2");
    const std::string name = SceneFileName(path);
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = banned.find(',', start);
        const std::string_view piece = std::string_view(banned).substr(
            start, comma == std::string::npos ? std::string::npos : comma - start);
        if (piece == name) return true;
        // Tested after the comparison, so the last piece, which has no comma behind it, is still
        // checked.
        if (comma == std::string::npos) return false;
        start = comma + 1;
    }
}

}  // namespace mw::BaseTemplate
