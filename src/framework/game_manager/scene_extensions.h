#pragma once
// SceneExtensions::FindInScene<T>(scene): the first component of type T (a component class or an
// interface a component implements) in one scene: roots in order, each searched depth-first over
// its active descendants. nullptr when none. Answered from the engine's type index.
#include <algorithm>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace mw::BaseTemplate {

struct SceneExtensions {
    template <class T>
    static T* FindInScene(const Scene& scene) {
        T* best = nullptr;
        std::vector<int> bestKey, key;
        scene.GetEngine().ForEachOf<T>([&](T& candidate) {
            auto* component = dynamic_cast<Component*>(&candidate);
            if (!component || &component->Owner().GetScene() != &scene) return;
            // Sibling indices from the root down: their lexicographic order is depth-first order.
            key.clear();
            for (Transform* t = &component->Owner().GetTransform(); t; t = t->Parent())
                key.push_back(static_cast<int>(t->SiblingIndex()));
            std::reverse(key.begin(), key.end());
            if (!best || key < bestKey) {
                best = &candidate;
                bestKey = key;
            }
        });
        return best;
    }
};

}  // namespace mw::BaseTemplate
