#pragma once
// AnimationStarter: the entrance of a marble ride, on a trigger volume. Each marble that enters gets
// a carrier made from ChariotPrefab at the starter's position and rotation (at the scene root), is
// taken off physics (its component, collider and dynamics switched off) and rides on the carrier.
// The first ValidCount regular marbles are released at the ride's end; later ones are ended there.
// Coin marbles ride out and do not count. A marble that is already ending is left alone. With a
// PoolingManager in the scene the carriers come from a pool made with the level ("rides:" + the
// prefab's path) and go back to it at the ride's end. Main thread.
#include <string>

#include "platform/core/asset_database.h"
#include "platform/core/component.h"

namespace mw {

class AnimationChariot;
class Marble;

class AnimationStarter : public Component {
    MW_COMPONENT(AnimationStarter, Component)

  public:
    static void Describe(TypeBuilder<AnimationStarter>& t);

    // Puts the marble on a fresh carrier; nullptr (with an error line) when none can be made.
    AnimationChariot* StartRide(Marble& marble);

    void OnStart() override;
    void OnTriggerEnter(Collider& other) override;

    // ---- designer values ----
    PrefabRef ChariotPrefab;
    int ValidCount = 3;  // regular marbles still to be carried through and released

  private:
    std::string _pool;  // empty: carriers are made fresh
};

}  // namespace mw
