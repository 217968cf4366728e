#pragma once
// GameManager: the template's concrete game manager. A won regular level advances the stored level;
// a won bonus level, or a won level launched from outside the sequence, does not.
#include "framework/game_manager/game_manager_base.h"

namespace mw::BaseTemplate {

class GameManager : public GameManagerBase<GameManager> {
    MW_COMPONENT(GameManager, GameManagerBase<GameManager>)

  public:
    void OnCreate() override;
    void OnStart() override;
    void HandleSuccess() override;
};

}  // namespace mw::BaseTemplate
