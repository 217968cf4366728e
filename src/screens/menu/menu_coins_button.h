#pragma once
// MenuCoinsButton: the main menu's coin video among its incremental buttons. A watched video pays
// Reward coins at once (the stored coins; the counter catches up) and flies them from the button to
// the coin counter. The offer is the shop's bonus coins ("ShopBuyCoins"), so the ads manager places
// it as it places the shop's. Main thread.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class Button;
class CoinsTranslateAnim;
class Label;

class MenuCoinsButton : public Component {
    MW_COMPONENT(MenuCoinsButton, Component)

  public:
    static void Describe(TypeBuilder<MenuCoinsButton>& t);

    void OnStart() override;
    void OnPress();
    void OnVideo(bool success);

    // Designer values.
    Ref<Button> _button;
    Ref<Label> _amountLabel;
    Ref<CoinsTranslateAnim> _coinsAnim;
    int Reward = 500;
};

}  // namespace mw
