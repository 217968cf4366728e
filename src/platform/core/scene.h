#pragma once
// Scene: owns its scene objects. The engine keeps the active scene plus one persistent scene that
// holds the objects kept across scene loads.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"

namespace mw {

class Engine;

class Scene {
public:
    Scene(Engine& engine, std::string name, std::string path, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    // Path of its file relative to assets/ ("scenes/level_01"), empty for scenes built in code.
    const std::string& Path() const { return _path; }
    // Index in the build order, or -1 when it is not in it.
    int BuildIndex() const { return _buildIndex; }
    bool IsLoaded() const { return _loaded; }
    Engine& GetEngine() const { return *_engine; }

    // Root objects in order.
    const std::vector<SceneObject*>& Roots() const { return _roots; }
    std::size_t ObjectCount() const { return _objects.size(); }
    // The object at a "Root/Child/Grandchild" path, or nullptr. Inactive objects are found too.
    SceneObject* Find(std::string_view path) const;

    // The first component of type T: roots in order, each searched depth-first over its active
    // descendants. Answered from the engine's type index.
    template <class T>
    T* FindFirst() const;

private:
    friend class Engine;
    friend class SceneObject;
    friend class Transform;
    void AddRoot(SceneObject* o, int atIndex = -1);
    void RemoveRoot(SceneObject* o);
    // Moves `root` and its descendants to `dest`. Root lists are the caller's business.
    void MoveSubtree(SceneObject& root, Scene& dest);

    Engine* _engine;
    std::string _name;
    std::string _path;
    int _buildIndex;
    bool _loaded = true;
    std::vector<std::unique_ptr<SceneObject>> _objects;
    std::vector<SceneObject*> _roots;
};

}  // namespace mw
