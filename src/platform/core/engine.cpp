/*
 * Drives the game frame by frame and owns its scenes and modules. Tick advances the clocks,
 * carries out a requested scene load, starts new components, runs fixed physics steps, then the
 * frame hooks, and last frees what was destroyed and renders. Destruction has two stages: Destroy
 * marks and queues, FlushDestroyed sends the last hooks and frees. Walks over components and
 * modules read the list's length at the start, so additions made by a hook wait for a later walk.
 * Queries go through buckets of components of one exact type, and _queryVersion tells whether a
 * cached first match still holds.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <bit>
#include <typeinfo>
#include <utility>

#include "platform/core/asset_database.h"
#include "platform/core/log.h"
#include "platform/core/scene_loader.h"

namespace mw {
namespace {
Engine* g_current = nullptr;
// Slack for rounding: an accumulator that falls a hair short of fixedDelta after many additions
// still gets its step.
constexpr double kStepEpsilon = 1e-9;
}  // namespace

Engine* Engine::Current() {
    return g_current;
}

// An empty assetRoot falls back to MW_ASSET_ROOT. The asset database is built from the member
// _assetRoot, as the parameter may have been moved from, so _assetRoot must be declared before
// _assets in the class.
Engine::Engine(std::string assetRoot)
    : _assetRoot(assetRoot.empty() ? std::string(MW_ASSET_ROOT) : std::move(assetRoot)),
      _assets(std::make_unique<AssetDatabase>(_assetRoot)) {
    g_current = this;
    _scenes.push_back(std::make_unique<Scene>(*this, "KeptAcrossLoads", "", -1));
    _persistent = _scenes.back().get();
    // Room for the matches of the game's busiest queries at a few nesting depths, so a query that
    // meets more matches than before (more marbles in play) does not grow its buffer mid-frame.
    constexpr std::size_t kQueryDepths = 4, kQueryMatches = 512;
    // Capacity for sixteen depths, of which four get filled buffers now: queries nested deeper
    // than four add a buffer of their own, and up to sixteen the outer vector does not reallocate.
    _querySnapshots.reserve(4 * kQueryDepths);
    _querySnapshots.resize(kQueryDepths);
    for (auto& snapshot : _querySnapshots) snapshot.reserve(kQueryMatches);
    _queryMerge.reserve(kQueryMatches);
    _queryMerged.reserve(kQueryMatches);
    _walkStack.reserve(kQueryMatches);
    // A frame's ends and first activations (an effect copy returned, a marble ended) fit as well.
    constexpr std::size_t kPerFrame = 64;
    _destroyQueue.reserve(kPerFrame);
    _componentDestroyQueue.reserve(kPerFrame);
    _flushObjects.reserve(kPerFrame);
    _flushComponents.reserve(kPerFrame);
    _delayedDestroys.reserve(kPerFrame);
    _pendingStart.reserve(kPerFrame);
}

Engine::~Engine() {
    // Free everything without running hooks beyond OnDestroyed; modules go last since components
    // report their destruction to them.
    for (auto& s : _scenes) {
        // A copy, since FreeObject takes each root out of the scene's own list. Hooks run for all
        // roots of a scene before the first of them is freed, so they can still reach each other.
        std::vector<SceneObject*> roots = s->Roots();
        for (SceneObject* r : roots) CallDestroyedHooks(*r);
        for (SceneObject* r : roots) FreeObject(*r);
    }
    _scenes.clear();
    // Newest module first, each leaving the index before it goes, so a module's destructor may
    // still reach the older modules it was built on.
    _moduleOrder.clear();
    while (!_modules.empty()) {
        EngineModule* m = _modules.back().get();
        std::erase_if(_moduleIndex, [&](const auto& kv) { return kv.second == m; });
        _moduleByRecord.clear();
        _prefsRecord = nullptr;
        _modules.pop_back();
    }
    if (g_current == this) g_current = nullptr;
}

// ---------------------------------------------------------------- frame

namespace {
// The hook bits are 1, 2, 4 and 8, so the count of trailing zeros is the list index:
// kHookLateFrame, which is 4, gives 2.
int HookList(std::uint8_t hook) {
    return std::countr_zero(static_cast<unsigned>(hook));
}
}  // namespace

// Calls fn on the started, enabled and active components of one hook's list. Components added
// meanwhile lie beyond count and wait for the next walk; those freed leave a null in their slot,
// so the indexes of this walk and of outer ones stay right.
template <class F>
void Engine::ForEachLive(std::uint8_t hook, F&& fn) {
    ++_iterating;
    std::vector<Component*>& live = _live[HookList(hook)].items;
    const std::size_t count = live.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = live[i];
        if (!c || !c->_started || c->_destroying || !c->_enabled || !c->_owner->_activeInHierarchy) continue;
        fn(*c);
    }
    if (--_iterating == 0) {
        for (LiveList& list : _live) {
            // Compacted only when no walk is left: 65 holes in a list of 200 are removed, as 260 >
            // 200, while in a list of 300 they stay for now.
            if (list.holes > 64 && list.holes * 4 > list.items.size()) {
                std::erase(list.items, nullptr);
                list.holes = 0;
            }
        }
    }
}

void Engine::Tick(double unscaledDelta) {
    if (_suspended) return;
    Clocks& c = _clocks;
    c.unscaledDelta = static_cast<float>(unscaledDelta);
    c.unscaledNow += unscaledDelta;
    // unscaledNow ignores timeScale and moves on in a pause; at timeScale 0, now stands still and
    // no new time reaches the physics.
    const double scaled = unscaledDelta * c.timeScale;
    c.delta = static_cast<float>(scaled);
    c.now += scaled;
    ++c.frameCount;

    // The load comes before this frame's starts and hooks, so that those already find the new
    // scene.
    if (_pendingLoad) CarryOutSceneLoad();

    for (std::size_t i = 0; i < _delayedDestroys.size();) {
        if (_delayedDestroys[i].at <= c.now) {
            // The Ref is empty if the object has gone by other means. The last entry then fills
            // the gap, so i stays in place to examine it; the order of entries carries no meaning.
            if (SceneObject* o = _delayedDestroys[i].object.Get()) Destroy(*o);
            _delayedDestroys[i] = _delayedDestroys.back();
            _delayedDestroys.pop_back();
        } else {
            ++i;
        }
    }

    RunPendingStarts();

    // With fixedDelta 0.02 and 0.05 of scaled time, two steps run and 0.01 stays for the next
    // frame.
    _accumulator += scaled;
    int steps = 0;
    while (c.fixedDelta > 0 && _accumulator + kStepEpsilon >= c.fixedDelta) {
        if (steps == c.maxPhysicsStepsPerFrame) {
            // Too far behind: drop the backlog rather than spiral.
            _accumulator = 0;
            break;
        }
        _accumulator -= c.fixedDelta;
        c.fixedNow += c.fixedDelta;
        c.inPhysicsStep = true;
        // A component created or enabled in an earlier step must have started before the walk,
        // which skips those not started.
        RunPendingStarts();
        ForEachLive(kHookPhysicsStep, [](Component& x) { x.OnPhysicsStep(); });
        ForEachModule([&](EngineModule& m) { m.PhysicsStep(c.fixedDelta); });
        c.inPhysicsStep = false;
        ++steps;
    }

    ForEachModule([](EngineModule& m) { m.Input(); });
    RunPendingStarts();
    ForEachLive(kHookFrame, [](Component& x) { x.OnFrame(); });
    ForEachModule([](EngineModule& m) { m.AfterFrame(); });
    ForEachLive(kHookLateFrame, [](Component& x) { x.OnLateFrame(); });

    // Objects passed to Destroy by the hooks above stayed in memory, marked, until here; FrameEnd
    // and Render come after they are gone.
    FlushDestroyed();
    ForEachModule([&](EngineModule& m) { m.FrameEnd(c.unscaledNow); });

    if (_rendering) ForEachModule([](EngineModule& m) { m.Render(); });
}

template <class F>
void Engine::ForEachModule(F&& fn) {
    // Modules created during a pass join from the next pass on.
    ++_modulePassDepth;
    const std::size_t count = _moduleOrder.size();
    for (std::size_t i = 0; i < count; ++i) fn(*_moduleOrder[i]);
    // Rebuilding replaces the vector being walked, so it waits for the outermost pass to end.
    if (--_modulePassDepth == 0 && _moduleOrderDirty) RebuildModuleOrder();
}

void Engine::AddModule(std::type_index type, std::unique_ptr<EngineModule> module) {
    _moduleIndex[type] = module.get();
    _modules.push_back(std::move(module));
    _moduleOrderDirty = true;
    if (_modulePassDepth == 0) RebuildModuleOrder();
}

void Engine::ReplaceModule(std::type_index type, std::unique_ptr<EngineModule> module) {
    auto it = _moduleIndex.find(type);
    if (it == _moduleIndex.end()) {
        AddModule(type, std::move(module));
        return;
    }
    // Found by the old pointer, so this must come before it->second changes. The new module takes
    // over the same slot and with it the old one's place in the order of destruction.
    auto slot =
        std::find_if(_modules.begin(), _modules.end(), [&](const auto& m) { return m.get() == it->second; });
    it->second = module.get();
    _moduleByRecord.clear();
    _prefsRecord = nullptr;
    *slot = std::move(module);
    _moduleOrderDirty = true;
    if (_modulePassDepth == 0) RebuildModuleOrder();
}

// Lower Order() runs first, and the stable sort leaves equal ones as they stand in _modules:
// orders 10, 0, 10 give the second, the first, then the third.
void Engine::RebuildModuleOrder() {
    std::vector<EngineModule*> order;
    order.reserve(_modules.size());
    for (auto& m : _modules) order.push_back(m.get());
    std::stable_sort(order.begin(), order.end(),
                     [](EngineModule* a, EngineModule* b) { return a->Order() < b->Order(); });
    _moduleOrder = std::move(order);
    _moduleOrderDirty = false;
}

void Engine::RunPendingStarts() {
    if (_pendingStart.empty()) return;
    // OnStart may create components that queue themselves; they start in the next pass.
    std::vector<Component*> batch;
    batch.swap(_pendingStart);
    for (Component* c : batch) {
        if (!c) continue;
        c->_startQueued = false;
        if (c->_started || c->_destroying) continue;
        if (!c->IsActiveAndEnabled()) continue;  // queued again when enabled
        c->_started = true;
        c->OnStart();
    }
    // Keep the larger buffer to avoid reallocating next frame.
    if (_pendingStart.empty()) {
        batch.clear();
        _pendingStart.swap(batch);
    }
}

// _startQueued keeps a component from standing in the queue twice, as when it is disabled and
// enabled again before its start.
void Engine::QueueStart(Component& c) {
    if (c._started || c._startQueued || !c._inLiveList) return;
    c._startQueued = true;
    _pendingStart.push_back(&c);
}

void Engine::Shutdown() {
    if (_shutDown) return;
    _shutDown = true;
    ForEachLive(kHookQuit, [](Component& x) { x.OnQuit(); });
    ForEachModule([](EngineModule& m) { m.Quit(); });
}

// ---------------------------------------------------------------- components

void Engine::RegisterComponent(Component& c) {
    // Indexes only grow and buckets are appended to, so each bucket is in creation order, which
    // the queries below rely on.
    c._creationIndex = _nextCreationIndex++;
    c._inLiveList = dynamic_cast<Transform*>(&c) == nullptr;
    // Most components (colliders, bodies, views) have no frame hook; the frame walks skip them.
    c._inFrameList = c._inLiveList && c._frameHooks != 0;
    if (c._inFrameList)
        for (int i = 0; i < kHookLists; ++i)
            if (c._frameHooks & (1u << i)) _live[i].items.push_back(&c);
    ++_queryVersion;
    auto [it, inserted] = _buckets.try_emplace(std::type_index(typeid(c)));
    if (inserted) _bucketList.push_back(&it->second);
    it->second.items.push_back(&c);
}

// Must run while c still exists: typeid needs the whole object to find its bucket. The raised
// _freedCount tells a running VisitMatching to stop using its raw pointers unchecked.
void Engine::UnregisterComponent(Component& c) {
    ++_hierarchyVersion;
    ++_queryVersion;
    ++_freedCount;
    if (c._inFrameList) {
        for (int h = 0; h < kHookLists; ++h) {
            if (!(c._frameHooks & (1u << h))) continue;
            LiveList& list = _live[h];
            // Search from the back: recent components die most often (effects, marbles).
            for (std::size_t i = list.items.size(); i-- > 0;) {
                if (list.items[i] == &c) {
                    // Nulled, not erased, so that a walk in progress keeps its place; ForEachLive
                    // closes the holes.
                    list.items[i] = nullptr;
                    ++list.holes;
                    break;
                }
            }
        }
    }
    for (auto& p : _pendingStart)
        if (p == &c) p = nullptr;
    for (auto& p : _batch)
        if (p == &c) p = nullptr;
    auto it = _buckets.find(std::type_index(typeid(c)));
    if (it != _buckets.end()) {
        auto& v = it->second.items;
        auto pos = std::find(v.begin(), v.end(), &c);
        if (pos != v.end()) v.erase(pos);
    }
}

// Sends OnCreate, then OnEnable if it is due, then queues the start. Inside a batch it only notes
// the component, so that the hooks run once the whole batch has been built.
void Engine::RunCreation(Component& c) {
    if (c._created || c._destroying) return;
    if (_batchDepth > 0) {
        _batch.push_back(&c);
        return;
    }
    c._created = true;
    // A hook may destroy its own component at once; the Ref then turns empty and c must not be
    // touched.
    Ref<Component> alive(&c);
    c.OnCreate();
    if (!alive || c._destroying) return;
    if (c._enabled && c._owner->_activeInHierarchy && !c._enableNotified) {
        c._enableNotified = true;
        c.OnEnable();
        if (!alive) return;
    }
    QueueStart(c);
}

// Only the end of the outermost batch runs the hooks; components of inactive objects are passed
// over and stay uncreated.
void Engine::EndCreationBatch() {
    if (--_batchDepth > 0) return;
    // Hooks may open batches of their own (instantiating inside OnCreate): drain until quiet.
    while (!_batch.empty()) {
        std::vector<Component*> batch;
        batch.swap(_batch);
        for (Component* c : batch)
            if (c && c->_owner->_activeInHierarchy) RunCreation(*c);
    }
}

void Engine::NotifyActiveChanged(SceneObject& o, bool active) {
    ++_queryVersion;
    ForEachModule([&](EngineModule& m) { m.ActiveChanged(o, active); });
}

void Engine::NotifyHierarchyChanged(Transform& t) {
    ++_hierarchyVersion;
    if (t.LayoutWatched() || (t.Parent() && t.Parent()->LayoutWatched())) ++_layoutVersion;
    ForEachModule([&](EngineModule& m) { m.HierarchyChanged(t); });
}

// Finds the buckets whose type answers a query. All members of a bucket share one exact type, so
// testing its first member decides for the bucket for good. An empty bucket offers nobody to test
// and stays undecided until a later call. With five buckets known and seen at 3, only buckets 3
// and 4 join those still undecided.
Engine::QueryCache& Engine::MatchingBuckets(const std::type_info& query, bool (*matches)(Component*)) const {
    QueryCache& cache = _queryCache[&query];
    for (; cache.seen < _bucketList.size(); ++cache.seen) cache.undecided.push_back(cache.seen);
    for (std::size_t i = 0; i < cache.undecided.size();) {
        const Bucket* bucket = _bucketList[cache.undecided[i]];
        if (bucket->items.empty()) {
            ++i;
            continue;
        }
        if (matches(bucket->items.front())) cache.buckets.push_back(bucket);
        cache.undecided[i] = cache.undecided.back();
        cache.undecided.pop_back();
    }
    return cache;
}

namespace {
// Disabled components pass: only destruction and the object's activity count. Null is allowed, for
// handles that no longer resolve.
bool Usable(const Component* c) {
    return c && !c->IsBeingDestroyed() && c->Owner().ActiveInHierarchy();
}
}  // namespace

// The cached answer, null included, holds while _queryVersion is unchanged, so code that alters
// the buckets or what Usable reports must raise that counter.
void* Engine::FirstMatching(const std::type_info& query, bool (*matches)(Component*),
                            void* (*cast)(Component*)) const {
    // Roles and singletons are asked for on every physics step, by several components each.
    if (auto it = _queryCache.find(&query);
        it != _queryCache.end() && it->second.firstVersion == _queryVersion)
        return it->second.first;
    QueryCache& cache = MatchingBuckets(query, matches);
    // Each bucket is in creation order: its first usable member is its earliest.
    Component* first = nullptr;
    for (const Bucket* b : cache.buckets) {
        for (Component* c : b->items) {
            if (!Usable(c)) continue;
            if (!first || c->_creationIndex < first->_creationIndex) first = c;
            break;
        }
    }
    cache.first = first ? cast(first) : nullptr;
    cache.firstVersion = _queryVersion;
    return cache.first;
}

// Calls fn on the matches in creation order, from a snapshot taken first. A match destroyed or
// deactivated by an earlier call is skipped, and one created meanwhile is not visited.
void Engine::VisitMatching(const std::type_info& query, bool (*matches)(Component*),
                           void (*fn)(void*, Component*), void* context) const {
    const QueryCache& cache = MatchingBuckets(query, matches);
    if (_queryDepth == _querySnapshots.size()) _querySnapshots.emplace_back();
    // Copy the matches first: fn may create or destroy components of the same type.
    std::vector<Snapshot>& snapshot = _querySnapshots[_queryDepth];
    snapshot.clear();
    if (cache.buckets.size() == 1) {
        for (Component* c : cache.buckets.front()->items)
            if (Usable(c)) snapshot.push_back({c, c->GetHandle()});
    } else {
        // Each bucket is in creation order already: merge them one by one (the marbles and the coin
        // marbles, every frame) rather than sort them all.
        _queryMerge.clear();
        // Buckets with creation indexes 1, 5 and 2, 7 give 1, 2, 5, 7. The two merge buffers are
        // shared by all depths, which works because they are no longer read once fn is called.
        for (const Bucket* b : cache.buckets) {
            _queryMerged.clear();
            auto kept = _queryMerge.begin();
            for (Component* c : b->items) {
                if (!Usable(c)) continue;
                for (; kept != _queryMerge.end() && (*kept)->_creationIndex < c->_creationIndex; ++kept)
                    _queryMerged.push_back(*kept);
                _queryMerged.push_back(c);
            }
            _queryMerged.insert(_queryMerged.end(), kept, _queryMerge.end());
            _queryMerge.swap(_queryMerged);
        }
        for (Component* c : _queryMerge) snapshot.push_back({c, c->GetHandle()});
    }
    // The buffer of this depth may move when a nested query adds a deeper one: index, never hold.
    const std::size_t depth = _queryDepth++;
    struct DepthGuard {
        std::size_t& depth;
        ~DepthGuard() { --depth; }
    } guard{_queryDepth};
    // As long as nothing is freed the raw pointers hold and the handle lookup is saved; after the
    // first free, later entries go through their handles instead.
    const std::uint64_t freed = _freedCount;
    for (std::size_t i = 0; i < _querySnapshots[depth].size(); ++i) {
        const Snapshot& s = _querySnapshots[depth][i];
        Component* c =
            freed == _freedCount ? s.component : static_cast<Component*>(HandleTable::Resolve(s.handle));
        if (Usable(c)) fn(context, c);
    }
}

// ---------------------------------------------------------------- objects

SceneObject& Engine::CreateObjectWith(std::string name, Transform* parent, Scene* scene,
                                      std::unique_ptr<Transform> transform) {
    // A parent's scene outranks the one passed in; without either, the active scene is used, or a
    // new one named Untitled.
    if (parent) scene = &parent->Owner().GetScene();
    if (!scene) scene = _activeScene ? _activeScene : &CreateScene("Untitled");
    std::unique_ptr<SceneObject> owned(new SceneObject(*scene, std::move(name)));
    SceneObject& o = *owned;
    scene->_objects.push_back(std::move(owned));
    scene->AddRoot(&o);
    o._activeInHierarchy = true;
    o._transform = transform.get();
    // Transforms made directly (not through the type registry) have not had their hooks noted.
    if (typeid(*transform) == typeid(Transform)) transform->NoteFrameHooksOf<Transform>();
    // The transform joins without a creation step of its own interest; attach it first.
    o.Attach(std::move(transform));
    if (parent) o._transform->SetParent(parent, false);
    return o;
}

// Marks the object and everything under it, so that walks and queries skip them at once, while the
// memory lasts until the flush. A delay counts on the scaled clock and keeps only a Ref, so the
// object may go earlier by other means.
void Engine::Destroy(SceneObject& object, float delay) {
    if (delay > 0) {
        _delayedDestroys.push_back({_clocks.now + delay, Ref<SceneObject>(&object)});
        return;
    }
    if (object._destroying) return;
    ++_destroyVersion;
    ++_queryVersion;
    auto mark = [&](auto& self, SceneObject& o) -> void {
        o._destroying = true;
        if (o._transform->LayoutWatched()) ++_layoutVersion;
        for (auto& c : o._components) c->_destroying = true;
        for (Transform* t : o._transform->Children()) self(self, t->Owner());
    };
    mark(mark, object);
    // Only the top is queued: hooks and freeing go down the subtree from there.
    _destroyQueue.emplace_back(&object);
}

void Engine::Destroy(Component& component) {
    if (component._destroying) return;
    if (dynamic_cast<Transform*>(&component)) {
        Log::Error("Engine : a Transform cannot be destroyed on its own; destroy its object");
        return;
    }
    component._destroying = true;
    ++_destroyVersion;
    ++_queryVersion;
    if (component._owner->_transform->LayoutWatched()) ++_layoutVersion;
    _componentDestroyQueue.emplace_back(&component);
}

// Frees the object during the call, so references to it and its subtree dangle afterwards. Destroy
// marks the subtree first; its queue entry is then withdrawn because the hooks and the freeing
// follow right here.
void Engine::DestroyImmediate(SceneObject& object) {
    if (!object._destroying) {
        Destroy(object);
    }
    std::erase_if(_destroyQueue, [&](const Ref<SceneObject>& r) { return r.Get() == &object; });
    CallDestroyedHooks(object);
    FreeObject(object);
}

void Engine::DestroyImmediate(Component& component) {
    if (dynamic_cast<Transform*>(&component)) {
        Log::Error("Engine : a Transform cannot be destroyed on its own; destroy its object");
        return;
    }
    component._destroying = true;
    ++_destroyVersion;
    ++_queryVersion;
    std::erase_if(_componentDestroyQueue, [&](const Ref<Component>& r) { return r.Get() == &component; });
    FreeComponent(component);
}

void Engine::CallDestroyedHooks(SceneObject& o) {
    // Children first, as they were created after (or under) their parent.
    const std::vector<Transform*> children = o._transform->Children();
    for (Transform* t : children) CallDestroyedHooks(t->Owner());
    for (auto& c : o._components) {
        if (!c->_created) continue;
        if (c->_enableNotified) {
            c->_enableNotified = false;
            c->OnDisable();
        }
        c->OnDestroyed();
        c->_created = false;  // marks the hooks as sent
    }
}

// Hooks come first, while the component is still registered and in its object; then the modules
// are told, and the erase at the end destroys it.
void Engine::FreeComponent(Component& c) {
    if (c._created) {
        if (c._enableNotified) {
            c._enableNotified = false;
            c.OnDisable();
        }
        c.OnDestroyed();
    }
    ForEachModule([&](EngineModule& m) { m.ComponentDestroyed(c); });
    UnregisterComponent(c);
    SceneObject& o = *c._owner;
    auto it = std::find_if(o._components.begin(), o._components.end(),
                           [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
    if (it != o._components.end()) o._components.erase(it);
}

// Sends no component hooks: CallDestroyedHooks must have run on the object before. Children are
// freed first, from a copy of the list, as each one erases itself from its parent's _children.
void Engine::FreeObject(SceneObject& o) {
    const std::vector<Transform*> children = o._transform->Children();
    for (Transform* t : children) FreeObject(t->Owner());
    // Components in reverse, the transform last: others may read it while they go.
    for (std::size_t i = o._components.size(); i-- > 0;) {
        Component& c = *o._components[i];
        ForEachModule([&](EngineModule& m) { m.ComponentDestroyed(c); });
        UnregisterComponent(c);
    }
    Scene& s = *o._scene;
    if (Transform* p = o._transform->Parent()) {
        std::erase(p->_children, o._transform);
    } else {
        s.RemoveRoot(&o);
    }
    auto it = std::find_if(s._objects.begin(), s._objects.end(),
                           [&](const std::unique_ptr<SceneObject>& p) { return p.get() == &o; });
    if (it != s._objects.end()) {
        // Held here so that the components are destroyed while their object still exists but has
        // already left the scene's list.
        std::unique_ptr<SceneObject> dying = std::move(*it);
        s._objects.erase(it);
        dying->_components.clear();
    }
}

void Engine::FlushDestroyed() {
    // OnDestroyed may destroy more: loop until both queues are empty. Each queue is walked from a
    // buffer it is swapped with, kept across frames so that a frame ending objects allocates
    // nothing (a nested flush has its own).
    std::vector<Ref<Component>> nestedComps;
    std::vector<Ref<SceneObject>> nestedObjs;
    // True when a flush is already under way, as when a hook causes another; the outer one is then
    // still walking the member buffers.
    const bool nested = std::exchange(_flushing, true);
    std::vector<Ref<Component>>& comps = nested ? nestedComps : _flushComponents;
    std::vector<Ref<SceneObject>>& objs = nested ? nestedObjs : _flushObjects;
    while (!_destroyQueue.empty() || !_componentDestroyQueue.empty()) {
        comps.swap(_componentDestroyQueue);
        for (auto& r : comps)
            if (Component* c = r.Get()) FreeComponent(*c);
        comps.clear();
        objs.swap(_destroyQueue);
        // Hooks go to all objects of this round before any is freed, so they may still look at
        // each other. Each Ref is read again for the freeing: if a parent and its child are both
        // queued, freeing the parent leaves the child's Ref empty.
        for (auto& r : objs)
            if (SceneObject* o = r.Get()) CallDestroyedHooks(*o);
        for (auto& r : objs)
            if (SceneObject* o = r.Get()) FreeObject(*o);
        objs.clear();
    }
    _flushing = nested;
}

// The active scene wins when both hold the path; other loaded scenes are not searched.
SceneObject* Engine::FindObject(std::string_view path) const {
    if (_activeScene)
        if (SceneObject* o = _activeScene->Find(path)) return o;
    return _persistent->Find(path);
}

void Engine::KeepAcrossLoads(SceneObject& object) {
    SceneObject& root = object.GetTransform().Root()->Owner();
    Scene& from = root.GetScene();
    if (&from == _persistent) return;
    from.RemoveRoot(&root);
    from.MoveSubtree(root, *_persistent);
    _persistent->AddRoot(&root);
}

SceneObject* Engine::Instantiate(const Prefab& prefab, Transform* parent) {
    return SceneLoader::Instantiate(*this, prefab, parent, nullptr, nullptr);
}

SceneObject* Engine::Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                                 Transform* parent) {
    return SceneLoader::Instantiate(*this, prefab, parent, &position, &rotation);
}

// ---------------------------------------------------------------- scenes

Scene& Engine::CreateScene(std::string name) {
    _scenes.push_back(std::make_unique<Scene>(*this, std::move(name), "", -1));
    Scene& s = *_scenes.back();
    if (!_activeScene) _activeScene = &s;
    return s;
}

bool Engine::LoadBuildOrder() {
    auto j = _assets->ReadJson("build.json");
    if (!j) return false;
    if (!j->is_object() || !(*j).contains("scenes") || !(*j)["scenes"].is_array()) {
        Log::Error("Engine : build.json: expected {\"scenes\": [\"scenes/...\", ...]}");
        return false;
    }
    // Filled apart and put in place only when every entry is a string, so a bad file leaves the
    // earlier order as it was.
    std::vector<std::string> order;
    for (auto& s : (*j)["scenes"]) {
        if (!s.is_string()) {
            Log::Error("Engine : build.json: every scene must be a path string");
            return false;
        }
        order.push_back(s.get<std::string>());
    }
    _buildOrder = std::move(order);
    return true;
}

// With scenes/intro in the list, both scenes/intro and intro match; if two entries share a last
// segment, the short name gives the first.
int Engine::BuildIndexOf(std::string_view scenePath) const {
    for (std::size_t i = 0; i < _buildOrder.size(); ++i) {
        const std::string& p = _buildOrder[i];
        // Scenes may be named by path or by their last segment, as designers write both.
        if (p == scenePath) return static_cast<int>(i);
        const auto slash = p.find_last_of('/');
        if (slash != std::string::npos && std::string_view(p).substr(slash + 1) == scenePath)
            return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<SceneLoadOperation> Engine::LoadScene(int buildIndex, bool async) {
    auto op = std::make_shared<SceneLoadOperation>();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(_buildOrder.size())) {
        Log::Error("Engine : no scene at build index " + std::to_string(buildIndex) + " (the build has " +
                   std::to_string(_buildOrder.size()) + ")");
        return op;
    }
    _pendingLoad = std::make_unique<PendingLoad>(PendingLoad{_buildOrder[buildIndex], buildIndex, op});
    (void)async;  // both kinds take effect at the start of the next frame
    return op;
}

std::shared_ptr<SceneLoadOperation> Engine::LoadScene(std::string_view scenePath, bool async) {
    const int index = BuildIndexOf(scenePath);
    if (index >= 0) return LoadScene(index, async);
    auto op = std::make_shared<SceneLoadOperation>();
    // A scene outside the build order can still load if its file exists; it carries index -1.
    if (!_assets->Exists(std::string(scenePath) + ".scene.json")) {
        Log::Error("Engine : no scene \"" + std::string(scenePath) + "\"");
        return op;
    }
    _pendingLoad = std::make_unique<PendingLoad>(PendingLoad{std::string(scenePath), -1, op});
    return op;
}

void Engine::CarryOutSceneLoad() {
    // Emptied first, so that a load requested by a hook below is kept for the next frame.
    std::unique_ptr<PendingLoad> load = std::move(_pendingLoad);
    ForEachModule([](EngineModule& m) { m.BeforeSceneLoad(); });
    // Unload every scene but the persistent one.
    for (auto& s : _scenes) {
        if (s.get() == _persistent) continue;
        std::vector<SceneObject*> roots = s->Roots();
        for (SceneObject* r : roots) {
            if (!r->_destroying) Destroy(*r);
        }
    }
    FlushDestroyed();
    std::erase_if(_scenes, [&](const std::unique_ptr<Scene>& s) { return s.get() != _persistent; });
    _activeScene = nullptr;

    const auto slash = load->path.find_last_of('/');
    std::string name = slash == std::string::npos ? load->path : load->path.substr(slash + 1);
    _scenes.push_back(std::make_unique<Scene>(*this, name, load->path, load->buildIndex));
    Scene& scene = *_scenes.back();
    // Set before LoadInto, so that FindObject and CreateObjectWith already use the new scene while
    // it is being filled.
    _activeScene = &scene;
    _clocks.sceneLoadedAt = _clocks.now;
    // The new scene's physics steps fall at the same offsets from its load whatever ran before, so
    // its opening motion (queues sliding in) meets the physics at the same poses every time.
    _accumulator = 0;
    SceneLoader::LoadInto(*this, scene, load->path);
    // Marked done before anyone is told, so a SceneLoaded listener sees a finished operation.
    load->op->progress = 1;
    load->op->isDone = true;
    ForEachModule([&](EngineModule& m) { m.SceneLoaded(scene); });
    SceneLoaded.Raise(scene);
}

}  // namespace mw
