#pragma once
// Coin: a coin of cannon mode. The first marble that touches it (any marble, coin marbles included)
// adds Reward to the player's coins; the coin bursts into its particles and goes.
#include "platform/core/asset_database.h"
#include "platform/core/component.h"

namespace mw {

class Coin : public Component {
    MW_COMPONENT(Coin, Component)

  public:
    static void Describe(TypeBuilder<Coin>& t);

    void OnTriggerEnter(Collider& other) override;

    bool Collected() const { return _collected; }

    int Reward = 200;
    PrefabRef ParticlePrefab;

  private:
    // Two marbles can reach the trigger in the same step, before the removal takes effect.
    bool _collected = false;
};

}  // namespace mw
