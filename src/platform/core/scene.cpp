/*
 * Keeps a scene's two lists: _objects owns the objects, while _roots holds plain pointers to the
 * top-level ones in order. Find starts from the roots, and MoveSubtree hands over ownership and
 * the scene pointer together, leaving both root lists to its caller.
 */
#include "platform/core/scene.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace mw {

Scene::Scene(Engine& engine, std::string name, std::string path, int buildIndex)
    : _engine(&engine), _name(std::move(name)), _path(std::move(path)), _buildIndex(buildIndex) {}

Scene::~Scene() = default;

SceneObject* Scene::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (SceneObject* r : _roots) {
        if (r->Name() != rootName) continue;
        if (slash == std::string_view::npos) return r;
        // Root names may repeat, so a miss under this root goes on to the next one. For "A/B/C"
        // the root is "A" and the rest "B/C".
        if (Transform* t = r->GetTransform().Find(path.substr(slash + 1))) return &t->Owner();
    }
    return nullptr;
}

void Scene::AddRoot(SceneObject* o, int atIndex) {
    if (atIndex < 0 || atIndex >= static_cast<int>(_roots.size())) {
        _roots.push_back(o);
    } else {
        _roots.insert(_roots.begin() + atIndex, o);
    }
}

void Scene::RemoveRoot(SceneObject* o) { std::erase(_roots, o); }

void Scene::MoveSubtree(SceneObject& root, Scene& dest) {
    // Without this, the loop below would append to the list it is walking.
    if (&dest == this) return;
    std::vector<SceneObject*> subtree;
    auto collect = [&](auto& self, SceneObject* x) -> void {
        subtree.push_back(x);
        x->_scene = &dest;
        for (Transform* c : x->GetTransform().Children()) self(self, &c->Owner());
    };
    collect(collect, &root);
    for (auto& slot : _objects) {
        if (std::find(subtree.begin(), subtree.end(), slot.get()) != subtree.end())
            dest._objects.push_back(std::move(slot));
    }
    // Moving a slot out left it null, which marks it for removal here.
    std::erase_if(_objects, [](const std::unique_ptr<SceneObject>& p) { return !p; });
}

}  // namespace mw
