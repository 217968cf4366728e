#pragma once
// CoinPosition: a marker a coin marble drops along its path before play starts. When play starts
// the game manager keeps a few of them (see coin_layout.h) and each kept one pops its coin.
#include "platform/core/asset_database.h"
#include "platform/core/component.h"
#include "platform/tween/animation_curve.h"

namespace mw {

class CoinPosition : public Component {
    MW_COMPONENT(CoinPosition, Component)

  public:
    static void Describe(TypeBuilder<CoinPosition>& t);

    // Creates the coin here, unparented, and grows it from nothing.
    void PopCoin();

    PrefabRef CoinPrefab;
    float PopDuration = 0.35f;
    AnimationCurve PopCurve = AnimationCurve::Linear(0, 0, 1, 1);
};

}  // namespace mw
