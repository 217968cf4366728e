#pragma once
// LevelSnapper: the level designer's snapping pass over a loaded scene, and writing the result back
// to the scene's file. Snap runs every Module's CheckSnap, then every Snapable, then every
// ColorSetter's renderer search, and answers the objects that moved. SnapAndWrite snaps, then stores
// the new positions of the scene file's entries whose objects moved (matched by their name path); the
// file must lie under assets/scenes and is replaced atomically. Development builds. Main thread.
#include <string>
#include <vector>

namespace mw {

class Engine;
class Scene;

struct LevelSnapper {
    static std::vector<std::string> Snap(Engine& engine, Scene& scene);
    // False, with an error line, when the file cannot be read, is outside assets/scenes, or cannot
    // be written; the file is then left as it was.
    static bool SnapAndWrite(Engine& engine, Scene& scene, std::vector<std::string>& snapped,
                             std::string& error);
};

}  // namespace mw
