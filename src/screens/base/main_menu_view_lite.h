#pragma once
// MainMenuViewLite: a second main menu of the MAIN_MENU role (a scene uses one of the two). Its level
// text never reads "BONUS LEVEL", and its play control hides it at once before starting the level,
// without asking the shop.
#include "screens/base/main_menu_view.h"

namespace mw::BaseTemplate {

class MainMenuViewLite : public MainMenuCommon {
    MW_COMPONENT(MainMenuViewLite, MainMenuCommon)

  public:
    static void Describe(TypeBuilder<MainMenuViewLite>& t) {}

    void HandleOnLevelReady() override;
    void OnPlayLevel() override;
};

}  // namespace mw::BaseTemplate
