/*
 * Offers a rewarded video for coins: a press asks the ads partner for a video, and its callback
 * leads to OnVideo, which stores the reward before starting the coin flight and the sound. The
 * payment does not depend on the animation being present.
 */
#include "screens/menu/menu_coins_button.h"

#include <string>

#include "framework/game_manager/game_manager.h"
#include "framework/roles/ad_roles.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/preference_store.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "screens/rewards/coins_translate_anim.h"

namespace mw {

void MenuCoinsButton::Describe(TypeBuilder<MenuCoinsButton>& t) {
    t.Field("_button", &MenuCoinsButton::_button);
    t.Field("_amountLabel", &MenuCoinsButton::_amountLabel);
    t.Field("_coinsAnim", &MenuCoinsButton::_coinsAnim);
    t.Field("Reward", &MenuCoinsButton::Reward).Min(0);
}

void MenuCoinsButton::OnStart() {
    if (Label* amount = _amountLabel.Get()) amount->SetText("+" + std::to_string(Reward));
    Button* button = _button.Get();
    if (!button) return;
    Ref<MenuCoinsButton> self(this);
    button->OnClick.Subscribe([self] {
        if (self) self->OnPress();
    });
    // A gentle beat draws the eye without moving the layout.
    Tween::Scale(button->GetTransform(), glm::vec3(1.06f), 0.7f)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo)
        .SetUnscaled();
}

void MenuCoinsButton::OnPress() {
    IRewardedAds* ads = FindPartner<IRewardedAds>();
    Ref<MenuCoinsButton> self(this);
    // False both without an ads partner and when the partner declines; the press is then only
    // logged.
    const bool shown = ads && ads->ShowRV(
                                  [self](bool success) {
                                      if (self) self->OnVideo(success);
                                  },
                                  "ShopBuyCoins");
    if (!shown) Log::Info("MenuCoinsButton : no video to show");
}

void MenuCoinsButton::OnVideo(bool success) {
    if (!success) return;
    Engine& engine = GetEngine();
    // The game manager is preferred because the counter reads its values; without one the
    // preference is written directly. With 200 coins and a reward of 500, either path stores 700.
    if (auto* gm = BaseTemplate::GameManager::Instance()) {
        gm->SetCurrency(gm->Currency() + Reward);
    } else {
        engine.Prefs().SetInt("Currency", engine.Prefs().GetInt("Currency", 0) + Reward);
    }
    // The full reward is already stored, so an animation with AddCoinOnDestroy set would add
    // further coins on top. The flight itself is capped at kMaxCoins, 25 pictures for a reward of
    // 500.
    if (CoinsTranslateAnim* anim = _coinsAnim.Get()) anim->PlayAnim(Reward);
    engine.GetModule<Audio>().Play("coin");
    Log::Info("MenuCoinsButton : " + std::to_string(Reward) + " coins stored");
}

}  // namespace mw
