/*
 * Describes a level's recorded presses to the field codec and puts them in time order at creation,
 * so later readers can walk the list from front to back.
 */
#include "puzzle/levels/level_solution.h"

#include <algorithm>

#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/type_registry_impl.h"
#include "puzzle/levels/wall_ends.h"

namespace mw {

void SolutionPress::Describe(TypeBuilder<SolutionPress>& t) {
    t.Field("Color", &SolutionPress::Color);
    t.Field("Time", &SolutionPress::Time).Min(0);
}

void LevelSolution::Describe(TypeBuilder<LevelSolution>& t) {
    t.Field("Presses", &LevelSolution::Presses);
    t.Field("Cannon", &LevelSolution::Cannon);
}

void LevelSolution::OnCreate() {
    // Equal times count as sorted, and the stable sort keeps their listed order: 1, 2, 2 passes
    // silently, while 1, 3, 2 is logged and becomes 1, 2, 3.
    if (!std::is_sorted(Presses.begin(), Presses.end(),
                        [](const SolutionPress& a, const SolutionPress& b) { return a.Time < b.Time; })) {
        Log::Warning("LevelSolution : presses of \"" + Owner().Name() + "\" were out of time order; sorted");
        std::stable_sort(Presses.begin(), Presses.end(),
                         [](const SolutionPress& a, const SolutionPress& b) { return a.Time < b.Time; });
    }
}

void RegisterLevelTypes() {
    RegisterTypes<LevelSolution, WallEnds>();
}

}  // namespace mw
