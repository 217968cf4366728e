/*
 * Describes the world list to the asset system and turns a level number into a world index. The
 * index is plain block arithmetic on levels and never reads the Worlds list itself; the caller
 * passes its size.
 */
#include "framework/items/worlds_details.h"

#include <algorithm>

#include "platform/core/field_codec.h"

namespace mw {

void WorldDetail::Describe(TypeBuilder<WorldDetail>& t) {
    t.Field("WorldImage", &WorldDetail::WorldImage);
    t.Field("BackgroundItemObject", &WorldDetail::BackgroundItemObject);
    t.Field("WorldLabel", &WorldDetail::WorldLabel);
    t.Field("WorldImageRVUnlock", &WorldDetail::WorldImageRVUnlock);
}

void WorldsDetails::Describe(TypeBuilder<WorldsDetails>& t) {
    t.Field("Worlds", &WorldsDetails::Worlds);
    t.Field("LevelPerWorld", &WorldsDetails::LevelPerWorld).Min(1);
}

namespace {
// Rounds down where C++ division would round towards zero: -1 / 10 is 0, but here -((1 + 9) / 10)
// = -1. Needs b > 0.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
}  // namespace

int WorldForLevel(int level, int currentLevel, bool onRetry, int worldCount, int levelPerWorld) {
    const int per = std::max(1, levelPerWorld);
    // -1 stands for the current level.
    if (level == -1) level = currentLevel;
    const int r = onRetry ? 1 : 0;
    // The end of the list is judged on the current level whatever level was asked about.
    if (FloorDiv(currentLevel, per) >= worldCount) return -1;
    // On a retry the level just won is already counted, so one is taken off: with blocks of 10,
    // level 10 gives world 1, but world 0 on retry. Level 0 on retry gives -1.
    return FloorDiv(level - r, per);
}

}  // namespace mw
