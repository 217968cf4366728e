/*
 * Plays coin bursts in two stages: PlayAnim scatters coins around their starting point, then a
 * routine launches them one after another along curves to the target. A Land routine per coin
 * hides it on arrival, returns it to the reuse list and may credit coins. MakeCoin draws from that
 * list before making anything new.
 */
#include "screens/rewards/coins_translate_anim.h"

#include <algorithm>

#include "framework/game_manager/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/time/routine.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "screens/rewards/currency_panel.h"
#include "screens/rewards/ui_motion.h"

namespace mw {

using BaseTemplate::GameManager;

void CoinsTranslateAnim::Describe(TypeBuilder<CoinsTranslateAnim>& t) {
    t.Field("_coinImage", &CoinsTranslateAnim::_coinImage);
    t.Field("_endPos", &CoinsTranslateAnim::_endPos);
    t.Field("CoinSize", &CoinsTranslateAnim::CoinSize).Min(1);
    t.Field("AddCoinOnDestroy", &CoinsTranslateAnim::AddCoinOnDestroy);
    t.Field("CurrencyPerCoin", &CoinsTranslateAnim::CurrencyPerCoin);
    t.Field("RandomSpawnDistance", &CoinsTranslateAnim::RandomSpawnDistance).Min(1);
    t.Field("Seed", &CoinsTranslateAnim::Seed);
}

void CoinsTranslateAnim::OnCreate() {
    rdm.InitState(Seed);
}

// Counts only the latest burst, as PlayAnim clears the list. Landed coins are inactive and
// destroyed ones resolve to null, so neither is counted.
int CoinsTranslateAnim::LiveCoins() const {
    return static_cast<int>(
        std::count_if(rectTransforms.begin(), rectTransforms.end(), [](const Ref<RectTransform>& r) {
            const RectTransform* t = r.Get();
            return t && t->Owner().ActiveSelf();
        }));
}

SceneObject* CoinsTranslateAnim::MakeCoin() {
    // Entries whose object is gone or being destroyed are dropped on the way, until a usable coin
    // turns up or the list is empty.
    while (!_landed.empty()) {
        RectTransform* rect = _landed.back().Get();
        _landed.pop_back();
        if (!rect || rect->Owner().IsBeingDestroyed()) continue;
        // Leftover tweens would go on moving the coin after it is put back at its starting point.
        Tween::Kill(rect);
        rect->SetAnchoredPosition(_madeAt);
        // Last among its siblings, where a new one would be drawn.
        rect->SetSiblingIndex(static_cast<int>(Owner().GetTransform().Children().size()) - 1);
        rect->Owner().SetActive(true);
        return &rect->Owner();
    }
    SceneObject* made = MakeNewCoin();
    // The first coin made sets the position that all reused coins return to; without it they would
    // burst from where they landed.
    if (auto* rect = made ? made->GetComponent<RectTransform>() : nullptr; rect && !_madeOne) {
        _madeAt = rect->AnchoredPosition();
        _madeOne = true;
    }
    return made;
}

SceneObject* CoinsTranslateAnim::MakeNewCoin() {
    Engine& engine = GetEngine();
    Transform* parent = &Owner().GetTransform();
    if (const Prefab* prefab = _coinImage.get()) return engine.Instantiate(*prefab, parent);
    SceneObject& coin = engine.CreateObject<RectTransform>("Coin", parent);
    auto* rect = coin.GetComponent<RectTransform>();
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetSizeDelta({CoinSize, CoinSize});
    Image& image = coin.AddComponent<Image>();
    image.SetSpritePath("sprites/end/coin");
    image.SetRaycastTarget(false);
    return &coin;
}

void CoinsTranslateAnim::PlayAnim(int amount) {
    // The amount sets only the number of pictures: 10 gives 10 coins, 500 gives 25.
    const int n = std::min(amount, kMaxCoins);
    if (n <= 0) return;
    // Coins still flying from a burst before fly on; only landed ones are used again.
    rectTransforms.clear();
    const float scale = Time::TimeScale();
    for (int i = 0; i < n; ++i) {
        SceneObject* coin = MakeCoin();
        auto* rect = coin ? coin->GetComponent<RectTransform>() : nullptr;
        if (!rect) continue;
        // Both offsets are drawn only for a usable coin, x before y. Changing that order changes
        // the spread a given Seed produces.
        const int ox = rdm.Range(-RandomSpawnDistance, RandomSpawnDistance);
        const int oy = rdm.Range(-RandomSpawnDistance, RandomSpawnDistance);
        rectTransforms.emplace_back(rect);
        const glm::vec2 to = rect->AnchoredPosition() + glm::vec2(ox, oy);
        Tween::To<glm::vec2>(
            rect, [rect] { return rect->AnchoredPosition(); },
            [rect](glm::vec2 p) { rect->SetAnchoredPosition(p); }, to, 0.3f * scale)
            .SetEase(Ease::OutQuad)
            .SetUnscaled();
    }
    StartFlight();
}

void CoinsTranslateAnim::StartFlight() {
    // The routine works on its own copy, because another PlayAnim clears rectTransforms while this
    // flight may still be running.
    std::vector<Ref<RectTransform>> coins = rectTransforms;
    Ref<RectTransform> self(Owner().GetComponent<RectTransform>());
    Ref<RectTransform> endPos = _endPos;
    if (!endPos) {
        if (CurrencyPanel* panel = CurrencyPanel::Find()) endPos = panel->CoinTranslationTarget;
    }
    const bool add = AddCoinOnDestroy;
    const int perCoin = CurrencyPerCoin;
    // Everything is passed as a parameter, not captured. Parameters are copied into the
    // coroutine's frame, while captures would live in the lambda object, which is gone after this
    // statement although the routine resumes later.
    StartRoutine([](std::vector<Ref<RectTransform>> coins, Ref<RectTransform> self, Ref<RectTransform> endPos,
                    bool add, int perCoin, CoinsTranslateAnim* anim) -> Routine {
        // The burst has to be seen before the stream starts.
        co_await Wait(0.3f);
        // Coins launched later have shorter flights. In a burst of 25, the first to leave has
        // index 24 and takes 0.54 seconds, and the last has index 0 and takes 0.3.
        for (int i = static_cast<int>(coins.size()) - 1; i >= 0; --i) {
            RectTransform* coin = coins[static_cast<size_t>(i)].Get();
            if (coin) {
                glm::vec2 target{0, 0};
                // Worked out at each launch, so a target that moves during the stream is followed
                // by the coins still waiting. Without a target the coins head for anchored
                // position 0,0.
                if (self && endPos) target = CentreOffsetIn(*self, *endPos);
                const float duration = 0.01f * static_cast<float>(i) + 0.3f;
                const glm::vec2 from = coin->AnchoredPosition();
                // A curve: the coin swings out sideways before it homes in.
                const glm::vec2 side = glm::vec2(-(target - from).y, (target - from).x) * 0.25f;
                Tween::To<float>(
                    coin, [] { return 0.0f; },
                    [coin, from, target, side](float k) {
                        // Quadratic curve with one control point, set off from the midpoint by a
                        // quarter of the path at right angles. From (0,0) to (400,0) the control
                        // point is (200,100), and the coin passes (200,50) at k = 0.5.
                        const glm::vec2 mid = (from + target) * 0.5f + side;
                        const float u = 1 - k;
                        coin->SetAnchoredPosition(u * u * from + 2 * u * k * mid + k * k * target);
                    },
                    1.0f, Time::TimeScale() * duration)
                    .SetEase(Ease::InQuad)
                    .SetUnscaled();
                // Landing is timed by its own routine with the same duration, not by the tween's
                // completion.
                anim->StartRoutine(anim->Land(duration, coins[static_cast<size_t>(i)], add ? perCoin : 0));
            }
            co_await NextFrame();
        }
    }(std::move(coins), self, endPos, add, perCoin, this));
}

Routine CoinsTranslateAnim::Land(float seconds, Ref<RectTransform> coin, int coins) {
    co_await Wait(seconds);
    // The active check keeps a coin from entering the reuse list twice, which would hand the same
    // object out for two places in a burst.
    if (RectTransform* t = coin.Get(); t && t->Owner().ActiveSelf()) {
        Tween::Kill(t);
        t->Owner().SetActive(false);
        _landed.push_back(coin);
    }
    // Credited even if the picture was destroyed on the way, so the payment does not hang on the
    // object's survival.
    if (coins > 0)
        if (GameManager* gm = GameManager::Instance()) gm->SetCurrency(gm->Currency() + coins);
}

void CoinsTranslateAnim::OnFrame() {
    // A developer aid: phones have no keyboard.
    if (Input::GetKeyDown(Key::R)) PlayAnim(10);
}

}  // namespace mw
