#pragma once
// CustomizableGameView: the template's in-game screen (level label, retry button, onboarding hand).
// On a bonus level its label reads "BONUS LEVEL".
#include "screens/game/hud_game_view.h"

namespace mw::BaseTemplate {

class CustomizableGameView : public HudGameView {
    MW_COMPONENT(CustomizableGameView, HudGameView)

  public:
    static void Describe(TypeBuilder<CustomizableGameView>& t) {}

  protected:
    bool LabelsBonusLevel() const override { return true; }
};

}  // namespace mw::BaseTemplate
