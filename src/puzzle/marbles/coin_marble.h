#pragma once
// CoinMarble: the marble of cannon mode that drops coin markers along its path. It is never marked
// launched, so collisions, the stall rules and the board-plane lock leave it alone, and it keeps its
// authored constraints. The first stop it enters removes it.
#include <glm/vec3.hpp>

#include "platform/core/asset_database.h"
#include "puzzle/marbles/marble.h"

namespace mw {

class CoinMarble : public Marble {
    MW_COMPONENT(CoinMarble, Marble)

  public:
    static void Describe(TypeBuilder<CoinMarble>& t);

    // Only the downward kick.
    void Launch(bool cannonMode) override;

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;

    // Path length since the last marker (world units).
    float Distance() const { return _distance; }

  private:
    // A coin-position marker, created without parent.
    PrefabRef _coinPositionPrefab;
    float _minDistanceBetweenCoins = 1;
    glm::vec3 _lastPosition{0};
    float _distance = 0;
};

}  // namespace mw
