#pragma once
// PoolingManager: named pools of reusable scene objects, a scene singleton. A pool clones its model
// (an authored object) up front, keeps the clones inactive on a free stack and hands them out
// activated; freed ones go back deactivated. The instance freed last is handed out first. An
// extensible pool grows by one when it runs dry; another refuses with a warning. Deleting a pool
// destroys its free instances (handed-out ones are left alone) and keeps the name taken, so the
// name can be neither used nor created again in this scene.
//
// Instances are served and freed as scene objects or as any of their components (the object's
// transform is what the pool holds). An instance destroyed by someone else is dropped from its pool
// the next time the pool meets it. Once the free stack and active list have reached their size,
// getting and freeing allocate nothing. Main thread.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "framework/state/mono_singleton.h"
#include "platform/core/asset_database.h"
#include "platform/core/ref.h"

namespace mw::BaseTemplate {

class PoolingManager : public MonoSingleton<PoolingManager> {
    MW_COMPONENT(PoolingManager, MonoSingleton<PoolingManager>)

  public:
    static void Describe(TypeBuilder<PoolingManager>& t);

    struct Pool {
        PrefabRef Model;
        std::vector<Ref<Transform>> FreeStack;  // top = back
        std::vector<Ref<Transform>> ActiveList;
        bool IsExtensible = false;
        Ref<Transform> Parent;  // none: the manager's own object
        int Recycled = 0;       // instances taken back by Recycle
    };

    // Refused with a warning for an empty name, a size below 1, no model, or a name already taken
    // (by a live or a deleted pool).
    bool CreatePool(const std::string& name, PrefabRef model, int size, bool isExtensible,
                    Transform* parent = nullptr);
    void DeletePool(const std::string& name);
    // The map has the name, also for a deleted pool.
    bool CheckPoolExistence(std::string_view name) const;

    // An activated instance, or nullptr (with a warning) when refused.
    SceneObject* GetInstance(std::string_view poolName);
    // The instance's T (nullptr when refused, or when the instance has no T: it stays handed out).
    template <class T>
    T* GetInstance(std::string_view poolName) {
        SceneObject* o = GetInstance(poolName);
        return o ? o->GetComponent<T>() : nullptr;
    }

    // The same, but placed before it wakes: under `parent` (a null parent: its scene's root, where a
    // fresh copy would be), at that world pose. Bodies and triggers join the world at this pose, as
    // those of a fresh copy made there would.
    SceneObject* GetInstanceAt(std::string_view poolName, const glm::vec3& position,
                               const glm::quat& rotation, Transform* parent);

    // Back to the free stack, deactivated; with resetParent, re-parented under the pool's parent.
    void FreeInstance(std::string_view poolName, SceneObject* instance, bool resetParent);
    void FreeInstance(std::string_view poolName, Component* instance, bool resetParent);

    // Takes a used instance back as a destroy would end it: every Ref held to the object, its
    // transform or a component on it tests false from here on; then FreeInstance with the parent
    // reset. The caller has put its state back as authored. False (after FreeInstance's message)
    // when the pool does not hold it as active.
    bool Recycle(std::string_view poolName, SceneObject& instance);

    // nullptr for an unknown or deleted pool.
    const Pool* FindPool(std::string_view name) const;

  private:
    Transform& ParentOf(const Pool& pool);
    bool AddInstance(Pool& pool);
    // The pool of that name, or nullptr after the warning; `freeing` picks the messages of a free.
    Pool* UsablePool(std::string_view name, bool freeing);
    // The next free instance, still asleep, moved to the active list; nullptr after the warning.
    Transform* TakeFree(std::string_view poolName);
    // Removed from the active list (false, after the error, when it is not there).
    bool TakeActive(Pool& pool, const Transform& t);
    void PutFree(Pool& pool, Transform& t, bool resetParent);

    std::map<std::string, std::unique_ptr<Pool>, std::less<>> m_Pools;  // null: deleted
};

}  // namespace mw::BaseTemplate
