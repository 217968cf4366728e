/*
 * Lays markers by distance travelled on top of the base marble's step. OnStart sets the point from
 * which the first step measures; each step then adds its length.
 */
#include "puzzle/marbles/coin_marble.h"

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"

namespace mw {

void CoinMarble::Describe(TypeBuilder<CoinMarble>& t) {
    t.Field("_coinPositionPrefab", &CoinMarble::_coinPositionPrefab);
    t.Field("_minDistanceBetweenCoins", &CoinMarble::_minDistanceBetweenCoins).Min(0);
}

void CoinMarble::OnCreate() {
    _isCoinMarble = true;
    Marble::OnCreate();
}

void CoinMarble::OnStart() {
    _lastPosition = GetTransform().Position();
}

void CoinMarble::Launch(bool cannonMode) {
    SetForce(cannonMode);
}

void CoinMarble::OnPhysicsStep() {
    const glm::vec3 p = GetTransform().Position();
    _distance += glm::distance(_lastPosition, p);
    _lastPosition = p;
    // With a minimum of 1 and steps of 0.4, a marker drops at 1.2; the extra 0.2 is not carried
    // over.
    if (_distance >= _minDistanceBetweenCoins) {
        if (_coinPositionPrefab) GetEngine().Instantiate(*_coinPositionPrefab, p, glm::quat(1, 0, 0, 0));
        _distance = 0;
    }
    Marble::OnPhysicsStep();
}

}  // namespace mw
