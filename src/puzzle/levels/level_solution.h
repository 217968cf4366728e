#pragma once
// LevelSolution: the level designer's own way through a level, kept in the level scene: which colour
// to press and when (unscaled seconds after play starts, as a player's finger would). The level checker
// plays it to prove the level can be won with three stars; autoplay plays it as a demo.
#include <vector>

#include "platform/core/component.h"
#include "puzzle/marbles/marble_color.h"

namespace mw {

struct SolutionPress {
    MColors Color = MColors::Blue;
    float Time = 0;  // unscaled seconds after the game state became GAME

    static void Describe(TypeBuilder<SolutionPress>& t);
};

class LevelSolution : public Component {
    MW_COMPONENT(LevelSolution, Component)

  public:
    static void Describe(TypeBuilder<LevelSolution>& t);

    // In time order once loaded.
    std::vector<SolutionPress> Presses;
    // The level is made for cannon mode (a gold run's level): the checker plays it with a run on.
    bool Cannon = false;

    void OnCreate() override;
};

void RegisterLevelTypes();

}  // namespace mw
