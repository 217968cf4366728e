#pragma once
// CoinsTranslateAnim: a burst of coin pictures out of this panel's centre that then streams into the
// coin counter (_endPos, normally a CurrencyPanel's CoinTranslationTarget), the last-made coin first,
// one coin a frame. It only animates, unless AddCoinOnDestroy is set: then each arriving coin stores
// CurrencyPerCoin coins.
//
// Coins that land are hidden and kept for the next burst rather than destroyed: a panel that pays
// out again and again makes its coins once.
//
// The burst spread comes from the component's own generator, seeded from the designer's Seed so the
// headless run stays a function of its inputs. Without a _coinImage the coin is drawn from the
// shared coin picture.
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/asset_database.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/time/random.h"
#include "platform/time/routine.h"

namespace mw {

class RectTransform;
class SceneObject;

class CoinsTranslateAnim : public Component {
    MW_COMPONENT(CoinsTranslateAnim, Component)

  public:
    static void Describe(TypeBuilder<CoinsTranslateAnim>& t);
    static constexpr int kMaxCoins = 25;

    // Bursts min(amount, 25) coins and streams them to the counter. Nothing for amount <= 0.
    void PlayAnim(int amount);

    void OnCreate() override;
    void OnFrame() override;

    // Coins of the current burst still flying.
    int LiveCoins() const;
    bool Playing() const { return LiveCoins() > 0; }

    // Designer values.
    PrefabRef _coinImage;
    Ref<RectTransform> _endPos;  // unset: the scene's currency panel
    float CoinSize = 84;         // canvas units of a drawn coin
    bool AddCoinOnDestroy = false;
    int CurrencyPerCoin = 5;
    int RandomSpawnDistance = 150;
    int Seed = 1;

  private:
    // A landed coin again, as made, or a new one.
    SceneObject* MakeCoin();
    SceneObject* MakeNewCoin();
    void StartFlight();
    // The coin arrives after `seconds`: hidden and kept; `coins` stored when set.
    Routine Land(float seconds, Ref<RectTransform> coin, int coins);

    RandomGenerator rdm;
    std::vector<Ref<RectTransform>> rectTransforms;
    std::vector<Ref<RectTransform>> _landed;
    glm::vec2 _madeAt{0};  // where a new coin sits when made
    bool _madeOne = false;
};

}  // namespace mw
