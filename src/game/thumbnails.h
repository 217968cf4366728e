#pragma once
// marbleway --thumbnails [DIR]: the pictures the shop and the gallery show, made by the game itself.
// Every catalogue item in front of the studio camera of scenes/dev_thumbnails (a transparent PNG),
// then every level of the build order as its board looks when play starts; all of them written as
// DIR/ItemsThumbnails/<name>_0.png (DIR: the assets' resources folder). Development builds only.
#include <filesystem>
#include <ostream>

namespace mw {
class Engine;
}

namespace mw::game {

struct ThumbnailSizes {
    int item = 256;
    int levelWidth = 256;
    int levelHeight = 384;
};

// Answers the exit code: 0 when every picture was written, 1 otherwise, 2 in a release build.
int RunThumbnails(Engine& engine, const std::filesystem::path& folder, std::ostream& out,
                  const ThumbnailSizes& sizes = {});

}  // namespace mw::game
