/*
 * Turns a marker into a coin that grows to its prefab's size. PopCoin creates the coin at the
 * marker's position, unrotated, and leaves the growth to a tween.
 */
#include "puzzle/cannon/coin_position.h"

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"

namespace mw {

void CoinPosition::Describe(TypeBuilder<CoinPosition>& t) {
    t.Field("CoinPrefab", &CoinPosition::CoinPrefab);
    t.Field("PopDuration", &CoinPosition::PopDuration).Min(0);
    t.Field("PopCurve", &CoinPosition::PopCurve);
}

void CoinPosition::PopCoin() {
    if (!CoinPrefab) {
        Log::Warning("CoinPosition \"" + Owner().Name() + "\": no coin prefab, no coin");
        return;
    }
    SceneObject* coin =
        GetEngine().Instantiate(*CoinPrefab, GetTransform().Position(), glm::quat(1, 0, 0, 0));
    if (!coin) return;
    Transform& t = coin->GetTransform();
    // Read before the scale is zeroed, since this is the size the tween must end on; read later,
    // the coin would stay invisible.
    const glm::vec3 full = t.LocalScale();
    t.SetLocalScale(glm::vec3(0));
    Tween::Scale(t, full, PopDuration).SetEase(PopCurve);
}

}  // namespace mw
