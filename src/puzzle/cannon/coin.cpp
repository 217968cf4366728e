/*
 * Pays out a coin on its first touch by a marble. The trigger callback latches, reports the coin
 * to the puzzle's manager and adds Reward to the currency, then spawns the particles, plays the
 * sound and removes the coin. Either manager may be absent without stopping the later steps.
 */
#include "puzzle/cannon/coin.h"

#include <string>

#include "framework/game_manager/game_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/rules/kv_game_manager.h"

namespace mw {

void Coin::Describe(TypeBuilder<Coin>& t) {
    t.Field("Reward", &Coin::Reward).Min(0);
    t.Field("ParticlePrefab", &Coin::ParticlePrefab);
}

void Coin::OnTriggerEnter(Collider& other) {
    // The parent search lets a collider on a child object count as its marble.
    if (_collected || !other.Owner().GetComponentInParent<Marble>()) return;
    _collected = true;
    Engine& engine = GetEngine();
    if (KVGameManager* puzzle = KVGameManager::Instance()) puzzle->CountCollectedCoin();
    if (auto* manager = BaseTemplate::GameManager::Instance())
        manager->SetCurrency(manager->Currency() + Reward);
    else
        Log::Warning("Coin \"" + Owner().Name() + "\": no game manager, " + std::to_string(Reward) +
                     " coins not counted");
    const Transform& t = GetTransform();
    // The burst sits 1.2 units behind the coin along its forward axis, unrotated.
    if (ParticlePrefab)
        engine.Instantiate(*ParticlePrefab, t.Position() - 1.2f * t.Forward(), glm::quat(1, 0, 0, 0));
    engine.GetModule<Audio>().Play("coin");
    engine.Destroy(Owner());
}

}  // namespace mw
