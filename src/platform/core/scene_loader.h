#pragma once
// Builds scene objects from authored JSON: scene files (*.scene.json) and authored objects
// (*.prefab.json). Formats in docs/architecture.md. Problems are reported as one error line each,
// naming the file and the field; loading goes on with defaults.
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

namespace mw {

class Engine;
class Scene;
class SceneObject;
class Transform;
class Prefab;

class SceneLoader {
public:
    // Fills `scene` from assets/<path>.scene.json. Runs the creation step of every active component
    // once all objects exist, fields are set and references resolved. False when the file is missing or
    // does not parse (the scene stays empty).
    static bool LoadInto(Engine& engine, Scene& scene, const std::string& path);
    // The same from a JSON document already in memory (tests, tools). `file` names it in error lines.
    static bool LoadInto(Engine& engine, Scene& scene, const nlohmann::json& doc, const std::string& file);

    // A copy of an authored object under `parent` (or at the active scene's root).
    static SceneObject* Instantiate(Engine& engine, const Prefab& prefab, Transform* parent,
                                    const glm::vec3* position, const glm::quat* rotation);

    // Writes an object tree back to the authored format (fields through the type tables).
    static nlohmann::json Save(const SceneObject& root);
};

}  // namespace mw
