#pragma once
// GameView: the template's screen of the GAME state. The game's in-game screen derives from it and
// is reached as GameView::Instance().
#include "screens/base/view.h"

namespace mw::BaseTemplate {

class GameView;
using GameViewBase = View<GameView, IGameView>;

class GameView : public GameViewBase {
    MW_COMPONENT(GameView, GameViewBase)

  public:
    static void Describe(TypeBuilder<GameView>& t) {}
};

}  // namespace mw::BaseTemplate
