#pragma once
// PuzzleGameView: the template's twin of CustomizableGameView; its level label always reads the
// prefix and the number, bonus level or not.
#include "screens/game/hud_game_view.h"

namespace mw::BaseTemplate {

class PuzzleGameView : public HudGameView {
    MW_COMPONENT(PuzzleGameView, HudGameView)

  public:
    static void Describe(TypeBuilder<PuzzleGameView>& t) {}

  protected:
    bool LabelsBonusLevel() const override { return false; }
};

}  // namespace mw::BaseTemplate
