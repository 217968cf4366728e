#pragma once
// Engine: the runtime of one running game: clocks, scenes, objects, the type index behind scene
// queries, destruction, modules and the per-frame order. One engine is current at a time
// (Engine::Current()); tests create their own. Everything runs on the main thread.
//
// One frame (Tick):
//   1. clocks advance;  2. a pending scene load is carried out;  3. pending OnStart;
//   4. zero or more physics steps: OnPhysicsStep, then modules' PhysicsStep;
//   5. modules' Input;  6. OnFrame, modules' AfterFrame, OnLateFrame;
//   7. objects destroyed during the frame are freed;  8. modules' FrameEnd, then Render (when rendering).
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/engine_module.h"
#include "platform/core/event.h"
#include "platform/core/game_time.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"

namespace mw {

class AssetDatabase;
class PreferenceStore;
class Prefab;

struct SceneLoadOperation {
    bool isDone = false;
    float progress = 0;
};

class Engine {
  public:
    explicit Engine(std::string assetRoot = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine created last and not yet destroyed, or nullptr.
    static Engine* Current();

    // ---- frame ----
    // Runs one frame whose real duration is `unscaledDelta` seconds.
    void Tick(double unscaledDelta);
    Clocks& GetClocks() { return _clocks; }
    const Clocks& GetClocks() const { return _clocks; }
    // Drops the game time waiting for the next physics step (under one step), so the steps from
    // here on fall at the same offsets whatever ran before: play that starts now (a level) is then
    // stepped the same way every time. Call between physics steps.
    void RestartFixedSteps() { _accumulator = 0; }
    void SetRendering(bool rendering) { _rendering = rendering; }
    // Asks the loop to stop after this frame; OnQuit runs in Shutdown().
    void RequestQuit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }
    // While suspended (the app is in the background) Tick does nothing: no clock moves, no
    // component or module runs, so play resumes exactly where it stopped.
    void SetSuspended(bool suspended) { _suspended = suspended; }
    bool Suspended() const { return _suspended; }
    // OnQuit on every live component, modules' Quit, a last preference flush. Runs once.
    void Shutdown();

    // ---- scenes ----
    // The scene paths of the build order ("scenes/entry"); index 0 is the entry scene.
    const std::vector<std::string>& BuildOrder() const { return _buildOrder; }
    void SetBuildOrder(std::vector<std::string> scenePaths) { _buildOrder = std::move(scenePaths); }
    // Reads assets/build.json ({"scenes": ["scenes/entry", ...]}); false with an error line on failure.
    bool LoadBuildOrder();
    int BuildIndexOf(std::string_view scenePath) const;

    // An empty loaded scene built in code; it becomes the active scene when there is none.
    Scene& CreateScene(std::string name);
    Scene* ActiveScene() const { return _activeScene; }
    void SetActiveScene(Scene& scene) { _activeScene = &scene; }
    Scene& PersistentScene() { return *_persistent; }
    // Loads replace the active scene at the start of the next frame. Asynchronous loads report
    // through the operation; both take effect at the same point of the frame. An unknown index or
    // path logs an error and changes nothing.
    std::shared_ptr<SceneLoadOperation> LoadScene(int buildIndex, bool async = false);
    std::shared_ptr<SceneLoadOperation> LoadScene(std::string_view scenePath, bool async = false);
    // Raised after a loaded scene's objects had their creation step.
    Event<Scene&> SceneLoaded;

    // ---- objects ----
    // A new active object at the root of `scene` (the active scene by default), or under `parent`.
    template <class TTransform = Transform>
    // NOLINTNEXTLINE(performance-unnecessary-value-param): the name is moved into the new object
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr, Scene* scene = nullptr) {
        return CreateObjectWith(std::move(name), parent, scene, std::make_unique<TTransform>());
    }
    SceneObject& CreateObjectWith(std::string name, Transform* parent, Scene* scene,
                                  std::unique_ptr<Transform> transform);
    // A copy of an authored object; its OnCreate runs before this returns, OnStart before its first
    // frame. nullptr (and an error line) when the authored object cannot be built.
    SceneObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
    SceneObject* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                             Transform* parent = nullptr);
    // Marks the object (with its children) or the component; it is freed at the end of the frame,
    // after its OnDestroyed. With a delay, after that many game seconds.
    void Destroy(SceneObject& object, float delay = 0);
    void Destroy(Component& component);
    void DestroyImmediate(SceneObject& object);
    void DestroyImmediate(Component& component);
    // The object at a "Root/Child" path in the active scene, else among the kept objects; nullptr when
    // there is none. Names only: paths never reach the file system.
    SceneObject* FindObject(std::string_view path) const;
    // Moves the object's root to the persistent scene.
    void KeepAcrossLoads(SceneObject& object);

    // ---- queries (active objects of the loaded scenes, creation order) ----
    template <class T>
    std::vector<T*> FindAll() const {
        std::vector<T*> out;
        ForEachOf<T>([&](T& c) { out.push_back(&c); });
        return out;
    }
    // The first match in creation order, as ForEachOf would visit it first.
    template <class T>
    T* FindAny() const {
        return static_cast<T*>(FirstMatching(typeid(T), &Matches<T>, &CastTo<T>));
    }
    // Calls fn(T&) for each match. fn may create or destroy objects; new ones are not visited.
    template <class T, class F>
    void ForEachOf(F&& fn) const {
        auto visit = [&fn](Component* c) { fn(*As<T>(c)); };
        using Visit = decltype(visit);
        VisitMatching(
            typeid(T), &Matches<T>, [](void* v, Component* c) { (*static_cast<Visit*>(v))(c); }, &visit);
    }

    // ---- modules ----
    template <class M>
    M& GetModule() {
        if (EngineModule* known = KnownModule(typeid(M))) return *static_cast<M*>(known);
        auto m = std::make_unique<M>(*this);
        M& ref = *m;
        AddModule(std::type_index(typeid(M)), std::move(m));
        return ref;
    }
    template <class M>
    M* FindModule() const {
        return static_cast<M*>(KnownModule(typeid(M)));
    }

    // ---- data ----
    AssetDatabase& Assets() { return *_assets; }
    // The player's saved preferences: an engine module (platform/prefs), memory-only until the
    // application hands over the store of its data folder. A template only so that core needs the
    // store's name alone; callers include platform/prefs/preference_store.h.
    template <class Store = PreferenceStore>
    Store& Prefs() {
        // Asked for by every marble on every physics step: one comparison, no table.
        if (_prefsRecord == &typeid(Store)) return *static_cast<Store*>(_prefsModule);
        Store& store = GetModule<Store>();
        _prefsRecord = &typeid(Store);
        _prefsModule = &store;
        return store;
    }
    // Replaces the preference store (the application's file-backed one, a test's own). Not during a
    // frame: whoever held the old store's address must not use it again.
    template <class Store = PreferenceStore>
    void SetPrefs(std::unique_ptr<Store> store) {
        ReplaceModule(std::type_index(typeid(Store)), std::move(store));
    }
    // Where saved data lives (preferences, receipts, analytics); empty for memory-only runs.
    const std::filesystem::path& DataFolder() const { return _dataFolder; }
    void SetDataFolder(std::filesystem::path folder) { _dataFolder = std::move(folder); }

    // Internal: called by SceneObject/Component.
    void RegisterComponent(Component& c);
    void NotifyActiveChanged(SceneObject& o, bool active);
    void NotifyHierarchyChanged(Transform& t);
    // Grows with every change a canvas must lay out again for (see Transform::WatchLayout).
    std::uint64_t LayoutVersion() const { return _layoutVersion; }
    void NoteLayoutChange() { ++_layoutVersion; }
    // Grows with every change to the world pose of a transform watched in `group` (0 or 1,
    // Transform::WatchPose).
    std::uint64_t WatchedPoseVersion(int group) const { return _watchedPoseVersions[group & 1]; }
    void NoteWatchedPoseChange(std::uint8_t groups) {
        _watchedPoseVersions[0] += groups & 1u;
        _watchedPoseVersions[1] += (groups >> 1) & 1u;
    }
    // Grows with every re-parent, sibling move and attached component anywhere: caches of what lies
    // above a transform (a canvas's root flag) compare it.
    std::uint64_t HierarchyVersion() const { return _hierarchyVersion; }
    void NoteHierarchyChange() { ++_hierarchyVersion; }
    // Grows whenever something is marked for destruction: a module that must drop what is going
    // before it works (physics, each step) scans only when it moved.
    std::uint64_t DestroyVersion() const { return _destroyVersion; }
    // Grows with every object's layer change.
    std::uint64_t LayerVersion() const { return _layerVersion; }
    void NoteLayerChange() { ++_layerVersion; }
    bool InCreationBatch() const { return _batchDepth > 0; }
    void BeginCreationBatch() { ++_batchDepth; }
    // Ends a batch; the outermost end runs the creation step of everything added during it.
    void EndCreationBatch();
    void RunCreation(Component& c);
    void QueueStart(Component& c);
    // Children lists copied by walks whose hooks may re-parent them (activation), as a stack: a
    // nested walk pushes past its caller's entries. Kept across frames.
    std::vector<Transform*>& WalkStack() { return _walkStack; }

  private:
    struct Bucket {
        std::vector<Component*> items;  // creation order
    };
    // Which buckets answer a query type. A bucket holds one dynamic type, so one member decides
    // for good; a bucket seen empty stays undecided until it has a member.
    struct QueryCache {
        using allocator_type = std::pmr::polymorphic_allocator<>;
        explicit QueryCache(const allocator_type& a) : undecided(a), buckets(a) {}
        std::size_t seen = 0;  // buckets of _bucketList looked at so far
        std::pmr::vector<std::size_t> undecided;
        std::pmr::vector<const Bucket*> buckets;
        // FindAny's answer as of _queryVersion == firstVersion, cast to the query type.
        std::uint64_t firstVersion = 0;
        void* first = nullptr;
    };
    // A match taken for a walk, with the handle to check it by once the walk's callback may have
    // freed components.
    struct Snapshot {
        Component* component;
        Handle handle;
    };
    struct DelayedDestroy {
        double at;
        Ref<SceneObject> object;
    };

    // The module of `type`, or nullptr. Components ask for modules (the preferences, the animator
    // system) many times a step: the answer is kept by the type's own record, which hashes as a
    // pointer, where a type_index hashes the type's name.
    EngineModule* KnownModule(const std::type_info& type) const {
        if (auto it = _moduleByRecord.find(&type); it != _moduleByRecord.end()) return it->second;
        auto it = _moduleIndex.find(std::type_index(type));
        if (it == _moduleIndex.end()) return nullptr;
        _moduleByRecord.emplace(&type, it->second);
        return it->second;
    }
    void AddModule(std::type_index type, std::unique_ptr<EngineModule> module);
    // Puts `module` where the module of `type` was in the creation order (added when there was none).
    void ReplaceModule(std::type_index type, std::unique_ptr<EngineModule> module);
    template <class T>
    static bool Matches(Component* c) {
        return dynamic_cast<T*>(c) != nullptr;
    }
    // A component of a bucket that matched T: a component class is reached without a cast's search
    // (no component class derives from Component virtually), a role through one.
    template <class T>
    static T* As(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(c);
        else
            return dynamic_cast<T*>(c);
    }
    template <class T>
    static void* CastTo(Component* c) {
        return As<T>(c);
    }
    QueryCache& MatchingBuckets(const std::type_info& query, bool (*matches)(Component*)) const;
    // fn(context, match) for each match; a plain pointer pair, as a hot walk (every animator, each
    // frame) would pay a std::function's indirections for each match.
    void VisitMatching(const std::type_info& query, bool (*matches)(Component*),
                       void (*fn)(void*, Component*), void* context) const;
    // The first match, as `cast` turns it into the query type (nullptr when none). Kept while
    // nothing a query sees has changed (see _queryVersion).
    void* FirstMatching(const std::type_info& query, bool (*matches)(Component*),
                        void* (*cast)(Component*)) const;
    void RunPendingStarts();
    void CarryOutSceneLoad();
    void FlushDestroyed();
    void FreeObject(SceneObject& o);
    void FreeComponent(Component& c);
    void CallDestroyedHooks(SceneObject& o);
    void UnregisterComponent(Component& c);
    template <class F>
    void ForEachLive(std::uint8_t hook, F&& fn);
    template <class F>
    void ForEachModule(F&& fn);
    void RebuildModuleOrder();

    Clocks _clocks;
    bool _rendering = false;
    bool _quitRequested = false;
    bool _suspended = false;
    bool _shutDown = false;
    std::string _assetRoot;
    std::vector<std::string> _buildOrder;
    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _activeScene = nullptr;
    Scene* _persistent = nullptr;
    struct PendingLoad {
        std::string path;
        int buildIndex;
        std::shared_ptr<SceneLoadOperation> op;
    };
    std::unique_ptr<PendingLoad> _pendingLoad;

    std::uint64_t _nextCreationIndex = 1;
    // Per frame hook (bit index of FrameHook): the registered components whose class overrides it,
    // in creation order; nullptr = freed. A pass walks only the components it calls.
    static constexpr int kHookLists = 4;
    struct LiveList {
        std::vector<Component*> items;
        std::size_t holes = 0;
    };
    LiveList _live[kHookLists];
    std::vector<Component*> _pendingStart;
    std::vector<Component*> _batch;
    int _batchDepth = 0;
    std::vector<Ref<SceneObject>> _destroyQueue;
    std::vector<Ref<Component>> _componentDestroyQueue;
    std::vector<Ref<SceneObject>> _flushObjects;  // FlushDestroyed's buffers
    std::vector<Ref<Component>> _flushComponents;
    bool _flushing = false;
    std::vector<DelayedDestroy> _delayedDestroys;
    std::unordered_map<std::type_index, Bucket> _buckets;
    std::vector<Bucket*> _bucketList;  // creation order; map nodes do not move
    // A type's first query is often made mid-play (the win's first look for its screen): its cache
    // comes from an arena that outlives the scenes, so making it allocates nothing once the arena
    // has grown to the game's set of query types. Keyed by the type's own record: hashing a
    // type_index hashes its name, on every query; a type with two records (one per shared library)
    // only gets two caches, each right.
    mutable std::pmr::monotonic_buffer_resource _queryArena{std::size_t{64} * 1024};
    mutable std::pmr::unsynchronized_pool_resource _queryPool{&_queryArena};
    mutable std::pmr::unordered_map<const std::type_info*, QueryCache> _queryCache{256, &_queryPool};
    // One snapshot buffer per nesting depth of queries (a query's callback may query again), kept
    // between frames so that a steady frame's queries allocate nothing.
    mutable std::vector<std::vector<Snapshot>> _querySnapshots;
    mutable std::vector<Component*> _queryMerge;
    mutable std::vector<Component*> _queryMerged;
    std::vector<Transform*> _walkStack;
    mutable std::size_t _queryDepth = 0;
    int _iterating = 0;
    std::uint64_t _layoutVersion = 1;
    std::uint64_t _watchedPoseVersions[2] = {1, 1};
    std::uint64_t _hierarchyVersion = 1;
    std::uint64_t _destroyVersion = 1;
    std::uint64_t _layerVersion = 1;
    // Grows with everything that changes what a query answers: a component registered or freed,
    // marked for destruction, or its object's activity in the hierarchy.
    std::uint64_t _queryVersion = 1;
    // Grows with every freed component: a walk whose count did not move trusts its snapshot's
    // pointers without resolving their handles.
    std::uint64_t _freedCount = 0;

    double _accumulator = 0;
    std::vector<std::unique_ptr<EngineModule>> _modules;  // creation order
    std::vector<EngineModule*> _moduleOrder;              // by Order(), then creation
    bool _moduleOrderDirty = false;
    int _modulePassDepth = 0;
    std::unordered_map<std::type_index, EngineModule*> _moduleIndex;
    mutable std::unordered_map<const std::type_info*, EngineModule*> _moduleByRecord;
    // Prefs()'s module, by the record of the type it was asked as; cleared with _moduleByRecord.
    const std::type_info* _prefsRecord = nullptr;
    EngineModule* _prefsModule = nullptr;
    std::unique_ptr<AssetDatabase> _assets;
    std::filesystem::path _dataFolder;
};

template <class T>
T* Scene::FindFirst() const {
    T* best = nullptr;
    std::vector<int> bestKey, key;
    _engine->ForEachOf<T>([&](T& c) {
        SceneObject& o = dynamic_cast<Component&>(c).Owner();
        if (&o.GetScene() != this) return;
        // Key: sibling indices from the root down; lexicographic order is depth-first order.
        key.clear();
        for (Transform* t = &o.GetTransform(); t; t = t->Parent()) key.push_back(t->SiblingIndex());
        std::reverse(key.begin(), key.end());
        if (!best || key < bestKey) {
            best = &c;
            bestKey = key;
        }
    });
    return best;
}

}  // namespace mw
