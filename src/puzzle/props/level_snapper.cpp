/*
 * Moves the pieces of a loaded scene into place and carries the result over to the scene's JSON
 * document. Object paths tie the two sides together: Snap reports what moved as paths,
 * SnapAndWrite looks up each path's new local position, and StorePositions walks the document
 * building the same paths to find the entries to change. Everything else in the document is kept
 * as it was read.
 */
#include "puzzle/props/level_snapper.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/core/asset_database.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/services/service_files.h"
#include "puzzle/props/board_assembly.h"

namespace mw {

namespace {

constexpr const char* kWho = "LevelSnapper";

// The engine-wide searches below are not given a scene, so objects of other loaded scenes are
// filtered out here.
bool InScene(const Component& c, const Scene& scene) {
    return &c.Owner().GetScene() == &scene;
}

// Updates "position" of every entry (and child entry) whose object is listed; answers how many.
int StorePositions(nlohmann::json& entries, const std::string& prefix,
                   const std::map<std::string, glm::vec3>& moved) {
    int stored = 0;
    if (!entries.is_array()) return 0;
    for (nlohmann::json& entry : entries) {
        // An entry without a string name has no path to match, so it is skipped together with its
        // children.
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) continue;
        // Must build paths in the form ObjectPath gives: a child "Pin" under "Board" becomes
        // "Board/Pin".
        const std::string path = prefix.empty() ? entry["name"].get<std::string>()
                                                : prefix + "/" + entry["name"].get<std::string>();
        if (auto it = moved.find(path); it != moved.end()) {
            entry["position"] = {it->second.x, it->second.y, it->second.z};
            ++stored;
        }
        // Children are visited even when the parent did not move, because each object is matched
        // on its own.
        if (entry.contains("children")) stored += StorePositions(entry["children"], path, moved);
    }
    return stored;
}

}  // namespace

std::vector<std::string> LevelSnapper::Snap(Engine& engine, Scene& scene) {
    std::vector<std::string> moved;
    auto note = [&](const Component& c) {
        const std::string path = ObjectPath(c.Owner());
        // An object moved both as a Module and as a Snapable is reported once.
        if (std::find(moved.begin(), moved.end(), path) == moved.end()) moved.push_back(path);
    };
    // Modules go first, so an object that is also a Snapable ends on the grid rather than where
    // its connector put it.
    for (Module* m : engine.FindAll<Module>())
        if (InScene(*m, scene) && m->CheckSnap()) note(*m);
    for (Snapable* s : engine.FindAll<Snapable>())
        if (InScene(*s, scene) && s->Snap()) note(*s);
    for (ColorSetter* c : engine.FindAll<ColorSetter>())
        if (InScene(*c, scene)) c->FindRenderers();
    return moved;
}

bool LevelSnapper::SnapAndWrite(Engine& engine, Scene& scene, std::vector<std::string>& snapped,
                                std::string& error) {
    const std::string& path = scene.Path();
    if (!path.starts_with("scenes/")) {
        error = "the scene \"" + path + "\" was not loaded from assets/scenes";
        Log::Error(std::string(kWho) + " : " + error);
        return false;
    }
    // Cuts the 7 characters of "scenes/" checked above: "scenes/a/b" becomes "a/b.scene.json",
    // which Confine must accept as a path under the scenes folder.
    const auto file = engine.Assets().Confine("scenes", path.substr(7) + ".scene.json");
    if (!file) {
        error = "refused scene path \"" + path + "\"";
        return false;
    }
    // Read before anything moves, so an unreadable file leaves the loaded scene untouched as well.
    std::optional<nlohmann::json> doc = ReadJsonFile(*file, kWho);
    if (!doc || !doc->is_object() || !doc->contains("objects")) {
        error = "cannot read " + file->string();
        Log::Error(std::string(kWho) + " : " + error);
        return false;
    }
    std::map<std::string, glm::vec3> moved;
    snapped = Snap(engine, scene);
    for (const std::string& p : snapped) {
        const SceneObject* o = engine.FindObject(p);
        // The position is taken relative to the parent, as the file nests children under their
        // parents.
        if (o) moved[p] = o->GetTransform().LocalPosition();
    }
    StorePositions((*doc)["objects"], "", moved);
    // A failure here does not undo the snapping: the loaded objects stay moved and snapped still
    // lists them.
    if (!WriteFileAtomically(*file, doc->dump(2) + "\n", kWho)) {
        error = "cannot write " + file->string();
        return false;
    }
    Log::Info(std::string(kWho) + " : " + path + ": " + std::to_string(moved.size()) + " objects snapped");
    return true;
}

}  // namespace mw
