/*
 * Keeps a queue of marbles of one colour and fires the front one on request. OnStart prepares the
 * shared pool and fills one slot per waiting anchor, slot 0 being the next to fire. TryLaunch
 * makes all the checks, then launchMarble and SpawnMarble release the head, move the others up and
 * put a fresh marble at the tail, so the number of slots stays fixed. The fired marble is handed
 * to the detector, which holds back the next shot until the mouth is clear. Cannon mode is read
 * once in OnCreate, before the queue is built, and selects the anchor, effects and look used from
 * then on.
 */
#include "puzzle/spawners/marble_spawner.h"

#include <algorithm>
#include <string>

#include "framework/leveling/leveling_variables.h"
#include "framework/pooling/pooling_manager.h"
#include "framework/roles/inventory_roles.h"
#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/services/haptics.h"
#include "platform/tween/tween.h"
#include "puzzle/levels/level_solution.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/marbles/puzzle_context.h"
#include "puzzle/spawners/marble_detector.h"

namespace mw {

namespace {
constexpr int kMinAnchors = 4;
// The queue grows out of one unit below this anchor.
constexpr int kStartAnchor = 3;
const glm::vec3 kQueuedEuler{0, 0, -60};
// Pooled marbles beyond the queue and the solution's launches: a player pressing more often than the
// designer did still plays from the pool for a while; past it the pool grows one at a time.
constexpr int kSpareMarbles = 8;
// The queue shifts by one place in kShiftSeconds (ease out); a fresh tail grows in from kTailGrowDelay
// for kTailGrowSeconds, always keeping clear of the marble leaving its place.
constexpr float kShiftSeconds = 0.3f;
constexpr float kTailGrowDelay = 0.15f;
// Counted from the launch, the tail grows between 0.15 s and 0.35 s, ending 0.05 s after the 0.3 s
// shift.
constexpr float kTailGrowSeconds = 0.2f;

// An anchor that is unset or gone is replaced by the fallback's position, so callers always get a
// usable point.
glm::vec3 PositionOf(const Ref<Transform>& anchor, const Transform& fallback) {
    const Transform* t = anchor.Get();
    return t ? t->Position() : fallback.Position();
}
}  // namespace

void MarbleSpawner::Describe(TypeBuilder<MarbleSpawner>& t) {
    t.Field("_color", &MarbleSpawner::_color);
    t.Field("_millObject", &MarbleSpawner::_millObject);
    t.Field("_fireFX", &MarbleSpawner::_fireFX);
    t.Field("_marblePrefab", &MarbleSpawner::_marblePrefab);
    t.Field("_waitingMarbleAnchor", &MarbleSpawner::_waitingMarbleAnchor);
    t.Field("_spawnAnchor", &MarbleSpawner::_spawnAnchor);
    t.Field("_defaultMill", &MarbleSpawner::_defaultMill);
    t.Field("_defaultRenderer", &MarbleSpawner::_defaultRenderer);
    t.Field("_cannonRenderer", &MarbleSpawner::_cannonRenderer);
    t.Field("_cannonSpawnAnchor", &MarbleSpawner::_cannonSpawnAnchor);
    t.Field("_coinMarble", &MarbleSpawner::_coinMarble);
}

MarbleDetector* MarbleSpawner::Detector() const {
    return _marbleDetector.Get();
}

void MarbleSpawner::OnCreate() {
    // Starting below zero lets a first shot through early: at time 0 the elapsed time already
    // reads 1 s, enough for any delay shorter than that.
    _lastPress = -1;
    _marbleDetector = Owner().GetComponentInChildren<MarbleDetector>(true);
    if (PuzzleContext::CannonModeLevels() > 0) {
        _inCannonMode = true;
        if (!_waitingMarbleAnchor.empty()) {
            // The cannon's queue waits at one point, so every anchor is moved onto the last. This
            // has to happen before OnStart, which reads the anchors to place the marbles.
            const glm::vec3 last = PositionOf(_waitingMarbleAnchor.back(), GetTransform());
            for (const Ref<Transform>& a : _waitingMarbleAnchor)
                if (Transform* t = a.Get()) t->SetPosition(last);
        }
    }
}

// The first spawner of a marble model to start creates the pool for all of them; the later ones
// find it by name and return. For two such spawners with 4 anchors each and 5 solution presses of
// this colour, the size is 8 queued + 10 launches + 8 spare = 26.
void MarbleSpawner::PrepareMarblePool(int queueLength) {
    BaseTemplate::PoolingManager* pools = BaseTemplate::PoolingManager::Instance();
    if (!pools || !_marblePrefab) return;
    _marblePool = "marbles:" + _marblePrefab->Path();
    if (pools->CheckPoolExistence(_marblePool)) return;
    // Every spawner of this model shares the pool: size it for all of them.
    int spawners = 0, queued = 0, launches = 0;
    for (MarbleSpawner* s : GetEngine().FindAll<MarbleSpawner>()) {
        if (!s->_marblePrefab || s->_marblePrefab->Path() != _marblePrefab->Path()) continue;
        ++spawners;
        // The other spawners may not have started yet, so their queue length is taken from their
        // anchors and not from _spawned.
        queued += s == this ? queueLength : static_cast<int>(s->_waitingMarbleAnchor.size());
    }
    // One press fires all the spawners of a colour, so each recorded press is counted once per
    // spawner sharing the model.
    if (LevelSolution* solution = GetEngine().FindAny<LevelSolution>())
        for (const SolutionPress& p : solution->Presses)
            if (p.Color == _color) launches += std::max(1, spawners);
    if (!pools->CreatePool(_marblePool, _marblePrefab, queued + launches + kSpareMarbles, true)) {
        // With the name cleared, CreateQueuedMarble skips the pool and instantiates directly.
        _marblePool.clear();
        return;
    }
    // Told their pool and given their trail's colours now, with the level, so that queueing one in
    // play copies no name and makes no gradient. (Dressing them fully here, skin and all, made a
    // fresh copy differ from a reused one in play.)
    const BaseTemplate::PoolingManager::Pool* pool = pools->FindPool(_marblePool);
    if (!pool) return;
    const AssetRef<MarbleColor> color = MarbleColor::Load(_color);
    for (const Ref<Transform>& r : pool->FreeStack)
        if (Transform* t = r.Get())
            if (Marble* m = t->Owner().GetComponent<Marble>()) {
                m->PrepareDressing(color);
                if (s_recycleMarbles) m->SetPool(_marblePool);
            }
}

// Takes a marble from the pool when it can and otherwise instantiates one. The result is null
// without a prefab, when creation fails, or when the object has no Marble at its root, so a queue
// slot may stay empty and its users must check.
Marble* MarbleSpawner::CreateQueuedMarble(const glm::vec3& position, std::string_view name) {
    if (!_marblePrefab) return nullptr;
    SceneObject* o = nullptr;
    bool pooled = false;
    if (!_marblePool.empty())
        if (BaseTemplate::PoolingManager* pools = BaseTemplate::PoolingManager::Instance()) {
            o = pools->GetInstanceAt(_marblePool, position, glm::quat(1, 0, 0, 0), nullptr);
            pooled = o != nullptr;
        }
    if (!o) o = GetEngine().Instantiate(*_marblePrefab, position, glm::quat(1, 0, 0, 0));
    if (!o) return nullptr;
    Marble* m = o->GetComponent<Marble>();
    if (!m) {
        Log::Error("MarbleSpawner : \"" + _marblePrefab->Path() + "\" has no Marble at its root");
        GetEngine().Destroy(*o);
        return nullptr;
    }
    // Only a marble that really came out of the pool is given the pool's name; a directly
    // instantiated one is not.
    if (pooled && s_recycleMarbles) m->SetPool(_marblePool);
    m->Init(MarbleColor::Load(_color));
    o->SetName(name);
    return m;
}

void MarbleSpawner::OnStart() {
    const int n = static_cast<int>(_waitingMarbleAnchor.size());
    _built = true;
    // The slots exist before any marble does, so slot i matches anchor i even where a creation
    // fails, and SpawnMarble can rely on both lists having the same length.
    _spawned.assign(static_cast<std::size_t>(n), Ref<Marble>());
    if (n == 0) {
        Log::Error("MarbleSpawner : \"" + Owner().Name() + "\" has no waiting anchors; it holds no marbles");
        return;
    }
    if (n < kMinAnchors)
        Log::Error("MarbleSpawner : \"" + Owner().Name() + "\" has " + std::to_string(n) +
                   " waiting anchors and needs at least 4; its queue grows from the last one");
    if (!_marblePrefab) Log::Error("MarbleSpawner : \"" + Owner().Name() + "\" has no marble to create");
    PrepareMarblePool(n);
    // All the marbles start from one point: with 6 anchors that is below index 3, with 2 anchors
    // below index 1, the last there is.
    const glm::vec3 start =
        PositionOf(_waitingMarbleAnchor[static_cast<std::size_t>(std::min(kStartAnchor, n - 1))],
                   GetTransform()) -
        kWorldUp;
    const std::string prefix = std::string("m_") + ToString(_color) + "_";
    for (int i = 0; i < n; ++i) {
        Marble* m = CreateQueuedMarble(start, prefix + std::to_string(i));
        if (!m) continue;
        Tween::Move(m->GetTransform(),
                    PositionOf(_waitingMarbleAnchor[static_cast<std::size_t>(i)], GetTransform()), 1.0f);
        m->GetTransform().SetEulerAngles(kQueuedEuler);
        _spawned[static_cast<std::size_t>(i)] = m;
    }
}

// Nothing is felt, heard or counted until every check has passed, so a held button may call this
// each frame and be refused at no cost.
bool MarbleSpawner::TryLaunch() {
    if (!CanLaunch()) return false;
    if (PuzzleContext::LossShown() || !PuzzleContext::InGame()) return false;
    if (PuzzleContext::Succeeded()) return false;
    // The delay must be exceeded, not just reached. _lastPress moves only on a real launch, so
    // refused attempts don't lengthen the wait.
    if (!(Time::Now() - _lastPress > PuzzleContext::Tuning().ButtonDelay)) return false;
    // A spawner without a detector skips this check and is paced by the delay alone.
    if (MarbleDetector* d = _marbleDetector.Get(); d && d->GetMarbleCount() != 0) return false;
    if (_inSpawn) return false;
    PuzzleContext::Haptic(HapticKind::HeavyImpact);
    PuzzleContext::Sound("launch", 0.8f);
    launchMarble();
    _lastPress = Time::Now();
    // Reported per spawner, so one press that fires two spawners of the same colour adds two
    // moves.
    if (IInGameScreen* view = PuzzleContext::GameView()) view->AddMove();
    return true;
}

void MarbleSpawner::launchMarble() {
    // Set from here until SpawnMarble begins; an attempt made in between is refused by TryLaunch.
    _inSpawn = true;
    if (_inCannonMode) {
        if (ParticleSystem* fx = _fireFX.Get()) fx->Play();
    }
    SpawnMarble();
    SceneObject* look = (_inCannonMode ? _cannonRenderer : _defaultRenderer).Get();
    if (look)
        if (Animator* a = look->GetComponentInChildren<Animator>()) a->Play("emitter_animation");
}

void MarbleSpawner::SpawnMarble() {
    // Cleared ahead of the empty-queue return, which would otherwise leave the spawner refusing
    // all later shots.
    _inSpawn = false;
    if (_spawned.empty()) return;
    Marble* fired = Alive(_spawned.front());
    glm::vec3 firedScale{1};
    if (fired) {
        // Registered before the marble is moved to the mouth, so the next attempt is held back
        // without waiting for a trigger event.
        if (MarbleDetector* d = _marbleDetector.Get()) d->AddSpawned(*fired);
        Transform& ft = fired->GetTransform();
        // A marble may be fired while still sliding to its anchor; left running, that tween would
        // pull it back into the queue.
        Tween::Kill(&ft);
        fired->Launch(_inCannonMode);
        ft.SetPosition(PositionOf(_inCannonMode ? _cannonSpawnAnchor : _spawnAnchor, GetTransform()));
    }

    // Shift the queue one place towards the head; the tail gets a fresh marble.
    const std::size_t n = _spawned.size();
    // Slots A, B, C, D become B, C, D, D here, and the last one is overwritten by the fresh marble
    // below. An empty slot moves up like any other.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        _spawned[i] = _spawned[i + 1];
        if (Marble* m = Alive(_spawned[i])) {
            // Ends the previous slide, which may still be running after a quick second shot, so
            // that two tweens don't pull the marble to different anchors.
            Tween::Kill(&m->GetTransform());
            Tween::Move(m->GetTransform(), PositionOf(_waitingMarbleAnchor[i], GetTransform()),
                        kShiftSeconds);
        }
    }
    // With a single slot nothing has shifted and the front is still the fired marble, which must
    // not be turned.
    if (n > 1)
        if (Marble* head = Alive(_spawned.front())) Tween::Rotate(head->GetTransform(), kQueuedEuler, 0.1f);
    _spawned[n - 1] =
        CreateQueuedMarble(PositionOf(_waitingMarbleAnchor[n - 1], GetTransform()), "new_marble");
    // The fresh tail is made where the old tail still sits; it grows in once that one has slid most of
    // the way down, so the two never show inside each other. The cannon's queue is one point anyway.
    if (!_inCannonMode)
        if (Marble* tail = Alive(_spawned[n - 1]))
            if (MeshRenderer* r = tail->Owner().GetComponentInChildren<MeshRenderer>()) {
                Transform& rt = r->GetTransform();
                // The scale is read before it is zeroed, because the tween needs it as its target.
                const glm::vec3 rest = rt.LocalScale();
                rt.SetLocalScale(glm::vec3(0));
                Tween::Scale(rt, rest, kTailGrowSeconds).SetDelay(kTailGrowDelay).SetEase(Ease::OutCubic);
            }

    // In cannon mode it is the fired marble that grows, from nothing to its own scale between
    // 0.025 s and 0.175 s after the shot.
    if (_inCannonMode && fired) {
        if (MeshRenderer* r = fired->Owner().GetComponentInChildren<MeshRenderer>()) {
            Transform& rt = r->GetTransform();
            firedScale = rt.LocalScale();
            rt.SetLocalScale(glm::vec3(0));
            Tween::Scale(rt, firedScale, 0.15f).SetDelay(0.025f).SetEase(Ease::InSine);
        }
    }
}

// Fires a coin marble straight from the cannon's anchor, outside the queue: this path has no delay
// check, registers nothing with the detector and reports no move.
void MarbleSpawner::SpawnGoldMarble() {
    if (!_coinMarble) return;
    const glm::vec3 at = PositionOf(_cannonSpawnAnchor, GetTransform());
    SceneObject* o = GetEngine().Instantiate(*_coinMarble, at, glm::quat(1, 0, 0, 0));
    if (!o) return;
    if (Marble* m = o->GetComponent<Marble>()) m->Launch(true);
}

// Shows the look that fits the mode, switching an object only when its state differs, then follows
// the selected background. Cannon mode returns before the background part, so the selection
// doesn't restyle the cannon.
void MarbleSpawner::OnPhysicsStep() {
    SceneObject* normalLook = _defaultRenderer.Get();
    SceneObject* cannonLook = _cannonRenderer.Get();
    if (_inCannonMode) {
        if (normalLook && normalLook->ActiveSelf()) normalLook->SetActive(false);
        if (cannonLook && !cannonLook->ActiveSelf()) cannonLook->SetActive(true);
        return;
    }
    if (cannonLook && cannonLook->ActiveSelf()) cannonLook->SetActive(false);
    IInventory* inventory = FindPartner<IInventory>();
    IBoardPalettes* palettes = FindPartner<IBoardPalettes>();
    if (!inventory || !palettes) return;
    // The selection lives in the preferences: with the store and both partners as they were at the
    // last look, that look's answer stands.
    const PreferenceStore& prefs = GetEngine().Prefs();
    if (inventory == _lookedInventory && palettes == _lookedPalettes && &prefs == _lookedStore &&
        prefs.Revision() == _lookedRevision)
        return;
    // Remembered before the item is examined, so a missing selection or palette is not looked up
    // again until something changes.
    _lookedInventory = inventory;
    _lookedPalettes = palettes;
    _lookedStore = &prefs;
    _lookedRevision = prefs.Revision();
    AssetRef<ItemObject> item = inventory->GetSelectedItem(ItemObject::kBackground);
    // The preferences also change for other reasons, so a new revision with the same label must
    // not rebuild the mill.
    if (!item || item->label == _currentSkinLabel) return;
    // A label without a palette is reported by the board's setter; the mill keeps its look.
    if (AssetRef<AmbiantColorsPalette> palette = palettes->GetPalette(item->label)) SetSkin(*palette);
    _currentSkinLabel = item->label;
}

// A palette with its own mill model replaces the mill and leaves the new one's materials alone.
// Any other palette goes back to the default model, which also removes a special mill set earlier,
// and then colours its tagged parts with Edge.
void MarbleSpawner::SetSkin(const AmbiantColorsPalette& palette) {
    SceneObject* old = _millObject.Get();
    const PrefabRef& model = palette.EmitterMillPrefab ? palette.EmitterMillPrefab : _defaultMill;
    SceneObject* mill = old;
    // The old mill supplies the parent and the pose, so without one no model is placed.
    if (model && old) {
        Transform* parent = old->GetTransform().Parent();
        const glm::vec3 at = old->GetTransform().LocalPosition();
        const glm::quat turn = old->GetTransform().LocalRotation();
        const glm::vec3 scale = old->GetTransform().LocalScale();
        mill = GetEngine().Instantiate(*model, parent);
        if (mill) {
            mill->SetName("mill");
            mill->GetTransform().SetLocalPosition(at);
            mill->GetTransform().SetLocalRotation(turn);
            mill->GetTransform().SetLocalScale(scale);
            // Destroyed only once its replacement exists; if creation fails, the old mill stays
            // and can still take the Edge material.
            GetEngine().Destroy(*old);
            _millObject = mill;
        } else {
            mill = old;
        }
    }
    if (palette.EmitterMillPrefab || !mill || !palette.Edge) return;
    for (MeshRenderer* r : mill->GetComponentsInChildren<MeshRenderer>(true))
        if (r->Owner().Tag() == "TubeSkinnable") r->SetMaterial(0, palette.Edge);
}

void MarbleSpawner::OnFrame() {
    // Every spawner polls the same key, so A tries all the colours at once, subject to the usual
    // checks in TryLaunch.
    if (BuildFlavour::IsDevelopment() && Input::GetKey(Key::A)) TryLaunch();
}

}  // namespace mw
