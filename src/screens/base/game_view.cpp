/*
 * Instantiates the in-game screen's View base from the definitions in view_impl.h.
 */
#include "screens/base/game_view.h"

#include "screens/base/view_impl.h"

namespace mw::BaseTemplate {

template class View<GameView, IGameView>;

}  // namespace mw::BaseTemplate
