#pragma once
// IInGameScreen: what the puzzle shows on the in-game screen (the move counter, the slot row, the
// combo badge, the failure marker and the loss display that blocks launching). The screens area
// implements it on its in-game screen; the puzzle reaches it through PuzzleContext::GameView(),
// and a scene without one plays on with nothing shown.
#include <glm/vec3.hpp>

#include "puzzle/marbles/marble_color.h"

namespace mw {

class IInGameScreen {
  public:
    virtual ~IInGameScreen() = default;
    // Right after a launch: bumps the counter, counts the move with the puzzle's manager, shows it.
    virtual void AddMove() = 0;
    // Fills the first empty slot of the row in `color`; nothing when every slot is filled.
    virtual void AddBallFeedback(MColors color) = 0;
    // A marble settled in a stop of its colour at `worldPostion`: the combo grows.
    virtual void PopCombo(const glm::vec3& worldPostion) = 0;
    // The failure marker over a lost marble; nothing while the marker is up.
    virtual void ShowFailure(const glm::vec3& worldPostion) = 0;
    // Ends the combo.
    virtual void CancelCombo() = 0;
    // The loss display (2 s after the manager registered the loss), which blocks launches.
    virtual void OnLose() = 0;
    // A loss is being shown: spawners refuse to launch, further losses are ignored.
    virtual bool IsOnLoose() const = 0;
    virtual void SetIsOnLoose(bool onLoose) = 0;
};

}  // namespace mw
