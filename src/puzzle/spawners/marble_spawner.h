#pragma once
// MarbleSpawner: a source of marbles of one colour. Its queue sits on the waiting anchors behind the
// board (index 0 is the head, the next to fire); each launch fires the head onto the board and
// appends a fresh marble at the tail, so the queue keeps one marble per anchor for good.
//
// A spawner needs at least four waiting anchors (the queue grows out of one unit below anchor 3).
// With fewer it logs an error once and builds its queue from the last anchor it has; with none it
// holds no queue and never fires. Main thread; tweens and delays on the game clock.
//
// Queued marbles come from the scene's PoolingManager when it has one: a pool per marble model,
// filled when the queue is built with the queue and the launches the level's solution makes of
// this colour (and a few more). A pooled marble that ends goes back to the pool with every part of
// it as a fresh copy has it (see Marble), so a level plays the same with reused marbles as with
// fresh ones; its old id dies, so nothing that remembered it mistakes its next use for it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/asset_database.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "puzzle/marbles/marble_color.h"

namespace mw {

class AmbiantColorsPalette;

class Marble;
class MarbleDetector;
class ParticleSystem;
class SceneObject;
class Transform;

class MarbleSpawner : public Component {
    MW_COMPONENT(MarbleSpawner, Component)

  public:
    static void Describe(TypeBuilder<MarbleSpawner>& t);

    MColors Color() const { return _color; }
    void SetColor(MColors color) { _color = color; }

    // Fires the head of the queue when every rule allows it (queue built, GAME state, no loss shown,
    // no success yet, ButtonDelay passed on the game clock, mouth clear, not mid-launch). True when
    // a marble was fired; each launch counts one move on the in-game screen.
    bool TryLaunch();
    // The queue exists and is not empty.
    bool CanLaunch() const { return _built && !_spawned.empty(); }
    // Queue length; 0 before the first frame.
    int RemainingMarblesCount() const { return _built ? static_cast<int>(_spawned.size()) : 0; }
    // Cannon mode: one coin marble fired from the cannon point. The queue is not touched.
    void SpawnGoldMarble();
    // The launch itself (TryLaunch has checked the rules).
    void launchMarble();
    void SpawnMarble();

    // The queue, head first (entries may be gone if something destroyed a queued marble).
    const std::vector<Ref<Marble>>& Spawned() const { return _spawned; }
    bool InCannonMode() const { return _inCannonMode; }
    // Game-clock time of the last launch; -1 before the first.
    double LastPress() const { return _lastPress; }
    MarbleDetector* Detector() const;
    // Where queued marbles wait, head first.
    const std::vector<Ref<Transform>>& WaitingAnchors() const { return _waitingMarbleAnchor; }

    // On by default, for every spawner of the process. Off, an ended pooled marble is destroyed
    // (and the pool makes fresh ones): play must not tell the two apart.
    static void SetRecycleEndedMarbles(bool on) { s_recycleMarbles = on; }

    // Dresses the mill in a board palette.
    void SetSkin(const AmbiantColorsPalette& palette);

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;

  private:
    Marble* CreateQueuedMarble(const glm::vec3& position, std::string_view name);
    // With a PoolingManager in the scene, every marble this level will queue is made up front, so
    // a launch (which queues a fresh one) allocates nothing; without one, each is made when queued.
    void PrepareMarblePool(int queueLength);

    MColors _color = MColors::Blue;
    Ref<SceneObject> _millObject;
    Ref<ParticleSystem> _fireFX;
    PrefabRef _marblePrefab;
    std::vector<Ref<Transform>> _waitingMarbleAnchor;
    Ref<Transform> _spawnAnchor;
    PrefabRef _defaultMill;
    Ref<SceneObject> _defaultRenderer;
    Ref<SceneObject> _cannonRenderer;
    Ref<Transform> _cannonSpawnAnchor;
    PrefabRef _coinMarble;
    double _lastPress = -1;
    std::vector<Ref<Marble>> _spawned;
    bool _built = false;
    Ref<MarbleDetector> _marbleDetector;
    bool _inCannonMode = false;
    bool _inSpawn = false;
    std::string _currentSkinLabel;
    // What the palette was last looked up with (OnPhysicsStep).
    const void* _lookedInventory = nullptr;
    const void* _lookedPalettes = nullptr;
    const void* _lookedStore = nullptr;
    std::uint64_t _lookedRevision = 0;
    std::string _marblePool;  // empty: no pool, marbles are made as they are queued
    static inline bool s_recycleMarbles = true;
};

}  // namespace mw
