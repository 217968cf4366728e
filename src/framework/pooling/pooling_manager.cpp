/*
 * Clones models into named pools and moves each clone's transform between a free stack and an
 * active list. Getting goes through UsablePool and TakeFree, then activates; freeing goes through
 * UsablePool and TakeActive, then PutFree. Recycle takes the freeing path too, but renews the
 * object's handles between the two steps. Both lists hold Refs, so entries of destroyed objects
 * can linger until Prune drops them. A deleted pool stays in the map as a null pointer, which code
 * reading the map has to allow for.
 */
#include "framework/pooling/pooling_manager.h"

#include <algorithm>

#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"

namespace mw::BaseTemplate {

namespace {
const std::string kWho = "PoolingManager : ";

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// Drops the entries whose object was destroyed behind the pool's back.
void Prune(std::vector<Ref<Transform>>& list) {
    std::erase_if(list, [](const Ref<Transform>& r) {
        const Transform* t = r.Get();
        // The Ref may still resolve while its object is being destroyed, so both cases are tested.
        // The remaining entries keep their order, which leaves the last freed instance on top.
        return !t || t->Owner().IsBeingDestroyed();
    });
}
}  // namespace

void PoolingManager::Describe(TypeBuilder<PoolingManager>&) {}

Transform& PoolingManager::ParentOf(const Pool& pool) {
    // Falls back to the manager's transform both when no parent was given and when the given one
    // no longer resolves.
    Transform* p = pool.Parent.Get();
    return p ? *p : GetTransform();
}

bool PoolingManager::CreatePool(const std::string& name, PrefabRef model, int size, bool isExtensible,
                                Transform* parent) {
    if (name.empty()) {
        Log::Warning(kWho + "A pool has tried to init with an EMPTY NAME, creation canceled.");
        return false;
    }
    if (size <= 0) {
        Log::Warning(kWho + "A pool has tried to init with a NULL or NEGATIVE size, creation canceled.");
        return false;
    }
    if (!model) {
        Log::Warning(kWho + "The pool " + Quoted(name) + " has no model object, creation canceled.");
        return false;
    }
    if (m_Pools.contains(name)) {
        Log::Warning(kWho + "A pool with this identifier already exists : " + name +
                     ", creation of the pool canceled.");
        return false;
    }
    auto pool = std::make_unique<Pool>();
    pool->Model = std::move(model);
    pool->IsExtensible = isExtensible;
    pool->Parent = parent;
    // Each list gets room for the full size, because all the clones may be free or all handed out.
    pool->FreeStack.reserve(static_cast<std::size_t>(size));
    pool->ActiveList.reserve(static_cast<std::size_t>(size));
    // The first clone that fails ends the filling, but the pool is still registered: with size 6
    // and a failure on the third clone, it starts with 2.
    for (int i = 0; i < size; ++i)
        if (!AddInstance(*pool)) break;
    m_Pools.emplace(name, std::move(pool));
    return true;
}

bool PoolingManager::AddInstance(Pool& pool) {
    // Clones are named by the number already held, so a pool of 3 gets "0", "1" and "2". Once
    // destroyed instances have been pruned a number can come up twice, so the name does not
    // identify a clone.
    const std::size_t count = pool.FreeStack.size() + pool.ActiveList.size();
    SceneObject* o = GetEngine().Instantiate(*pool.Model, &ParentOf(pool));
    if (!o) return false;  // the engine has said why
    o->SetName(std::to_string(count));
    o->SetActive(false);
    if (auto* physics = GetEngine().FindModule<PhysicsWorld>()) physics->Prepare(*o);
    pool.FreeStack.emplace_back(&o->GetTransform());
    return true;
}

void PoolingManager::DeletePool(const std::string& name) {
    auto it = m_Pools.find(name);
    if (it == m_Pools.end()) {
        Log::Warning(kWho + "No pool found for the identifier : " + name);
        return;
    }
    // Null when the pool was deleted before; a second deletion then changes nothing and logs
    // nothing.
    if (Pool* pool = it->second.get()) {
        for (const Ref<Transform>& r : pool->FreeStack)
            if (Transform* t = r.Get()) GetEngine().Destroy(t->Owner());
    }
    // The key stays with a null value. That is how UsablePool tells a deleted pool from an unknown
    // name.
    it->second.reset();
}

bool PoolingManager::CheckPoolExistence(std::string_view name) const {
    return m_Pools.find(name) != m_Pools.end();
}

const PoolingManager::Pool* PoolingManager::FindPool(std::string_view name) const {
    auto it = m_Pools.find(name);
    return it == m_Pools.end() ? nullptr : it->second.get();
}

PoolingManager::Pool* PoolingManager::UsablePool(std::string_view name, bool freeing) {
    auto it = m_Pools.find(name);
    if (it == m_Pools.end()) {
        if (freeing) {
            Log::Error(
                kWho + "Pool " + Quoted(name) +
                " not found. Check that a pooled scene object is not freed as a component, or the reverse.");
        } else {
            Log::Warning(kWho + "Pool " + Quoted(name) + " not found.");
        }
        return nullptr;
    }
    if (!it->second) {
        Log::Warning(kWho + "The pool " + Quoted(name) + " does not exist or has been deleted.");
        return nullptr;
    }
    return it->second.get();
}

Transform* PoolingManager::TakeFree(std::string_view poolName) {
    Pool* pool = UsablePool(poolName, false);
    if (!pool) return nullptr;
    // Pruned before the empty test; otherwise a stack holding just dead entries would look usable
    // and a null transform would be handed out.
    Prune(pool->FreeStack);
    if (pool->FreeStack.empty()) {
        if (!pool->IsExtensible) {
            Log::Warning(kWho + "No free instance available in pool : " + std::string(poolName));
            return nullptr;
        }
        // The active list is pruned just when the pool grows, so AddInstance counts living clones.
        // With 6 handed out and 2 of them destroyed, 4 remain and the new clone is named "4".
        Prune(pool->ActiveList);
        if (!AddInstance(*pool)) return nullptr;
        Log::Warning(kWho + "No free instance available in pool : " + std::string(poolName) +
                     ", but pool is extensible > capacity increased.");
    }
    // Resolves here: Prune has removed the dead entries, or AddInstance has just pushed a new
    // clone.
    Transform* t = pool->FreeStack.back().Get();
    pool->FreeStack.pop_back();
    pool->ActiveList.emplace_back(t);
    return t;
}

SceneObject* PoolingManager::GetInstance(std::string_view poolName) {
    Transform* t = TakeFree(poolName);
    if (!t) return nullptr;
    t->Owner().SetActive(true);
    return &t->Owner();
}

SceneObject* PoolingManager::GetInstanceAt(std::string_view poolName, const glm::vec3& position,
                                           const glm::quat& rotation, Transform* parent) {
    Transform* t = TakeFree(poolName);
    if (!t) return nullptr;
    t->SetParent(parent, false);
    // The world pose comes after the parent, since it has to hold under the new parent.
    t->SetPositionAndRotation(position, rotation);
    t->Owner().SetActive(true);
    return &t->Owner();
}

void PoolingManager::FreeInstance(std::string_view poolName, Component* instance, bool resetParent) {
    // A null component is passed on as a null object, so the other overload checks the pool first
    // and then gives the null warning.
    FreeInstance(poolName, instance ? &instance->Owner() : nullptr, resetParent);
}

void PoolingManager::FreeInstance(std::string_view poolName, SceneObject* instance, bool resetParent) {
    Pool* pool = UsablePool(poolName, true);
    if (!pool) return;
    if (!instance) {
        Log::Warning(kWho + "The specified instance of the pooled object you are trying to free, is null.");
        return;
    }
    Transform& t = instance->GetTransform();
    // Freeing an instance twice, or into the wrong pool, stops here with the error, before the
    // object is deactivated or moved.
    if (!TakeActive(*pool, t)) return;
    PutFree(*pool, t, resetParent);
}

bool PoolingManager::TakeActive(Pool& pool, const Transform& t) {
    // A linear search by address; a dead entry resolves to null and so matches nothing.
    auto it = std::find_if(pool.ActiveList.begin(), pool.ActiveList.end(),
                           [&t](const Ref<Transform>& r) { return r.Get() == &t; });
    if (it == pool.ActiveList.end()) {
        Log::Error(
            kWho +
            "The specified instance of the pooled object you are trying to free, cannot be found in this "
            "pool's active instances.");
        return false;
    }
    pool.ActiveList.erase(it);
    return true;
}

void PoolingManager::PutFree(Pool& pool, Transform& t, bool resetParent) {
    t.Owner().SetActive(false);
    if (resetParent) t.SetParent(&ParentOf(pool), false);
    // Guards against a double entry, which would let two callers be handed the same instance.
    const bool listed = std::any_of(pool.FreeStack.begin(), pool.FreeStack.end(),
                                    [&t](const Ref<Transform>& r) { return r.Get() == &t; });
    if (!listed) pool.FreeStack.emplace_back(&t);
}

bool PoolingManager::Recycle(std::string_view poolName, SceneObject& instance) {
    Pool* pool = UsablePool(poolName, true);
    if (!pool) return false;
    Transform& t = instance.GetTransform();
    if (!TakeActive(*pool, t)) return false;
    // Deactivated first: what leaves the world on the way out still finds itself by its old id.
    t.Owner().SetActive(false);
    // Renewed after TakeActive, because the active entry was made under the old handle and would
    // not match any more. PutFree then stores a Ref made under the new one.
    instance.RenewHandle();
    for (const auto& c : instance.Components()) c->RenewHandle();
    PutFree(*pool, t, true);
    ++pool->Recycled;
    return true;
}

}  // namespace mw::BaseTemplate
