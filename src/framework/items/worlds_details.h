#pragma once
// The world list: every LevelPerWorld levels earn the next world, a named picture and a board
// palette (a background item of the inventory).
#include <string>
#include <vector>

#include "platform/core/asset_database.h"
#include "platform/core/type_info.h"

namespace mw {

struct WorldDetail {
    static void Describe(TypeBuilder<WorldDetail>& t);

    // Pictures are asset paths of images the game renders itself.
    std::string WorldImage;
    // Inventory id of the background item the world unlocks and selects.
    std::string BackgroundItemObject;
    std::string WorldLabel;
    std::string WorldImageRVUnlock;
};

class WorldsDetails : public DataAsset {
    MW_ASSET(WorldsDetails, DataAsset)

  public:
    static void Describe(TypeBuilder<WorldsDetails>& t);

    std::vector<WorldDetail> Worlds;
    int LevelPerWorld = 10;
};

// The world a level belongs to, as the gauges and the banner count it. `currentLevel` is the number
// of levels completed; `onRetry` is true while the level just won is replayed. -1 once every world
// has been passed. Blocks of fewer than one level count as one level.
int WorldForLevel(int level, int currentLevel, bool onRetry, int worldCount, int levelPerWorld);

}  // namespace mw
