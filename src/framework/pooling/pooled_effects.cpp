#include "framework/pooling/pooled_effects.h"

#include "framework/pooling/pooling_manager.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/scene_object.h"
#include "platform/render/particle_system.h"
#include "platform/tween/tween.h"

namespace mw::BaseTemplate {

namespace {
// Every particle system on the object and below it, without building a list (this runs each frame).
template <class F>
void ForEachSystem(SceneObject& o, F&& fn) {
    o.ForEachComponentInChildren<ParticleSystem>(fn, true);
}

// The recycler every copy needs, added with the level rather than on the copy's first spark.
PooledEffect& Recycler(SceneObject& fx, const std::string& poolName) {
    // A copy takes the name of the object it serves ("<marble>_parts"), which may be longer.
    constexpr std::size_t kNameRoom = 47;
    fx.ReserveName(kNameRoom);
    PooledEffect* recycler = fx.GetComponent<PooledEffect>();
    if (!recycler) recycler = &fx.AddComponent<PooledEffect>();
    if (recycler->PoolName != poolName) recycler->PoolName = poolName;
    return *recycler;
}
}  // namespace

void PooledEffect::Describe(TypeBuilder<PooledEffect>& t) {
    t.Field("PoolName", &PooledEffect::PoolName);
}

void PooledEffect::OnLateFrame() {
    bool alive = false;
    ForEachSystem(Owner(), [&](ParticleSystem& ps) { alive = alive || ps.IsAlive(false); });
    if (alive) return;
    if (PoolingManager* pools = PoolingManager::Instance()) {
        pools->FreeInstance(PoolName, &Owner(), false);
    } else {
        GetEngine().Destroy(Owner());
    }
}

void PooledEffects::Prepare(const PrefabRef& prefab) {
    PoolingManager* pools = PoolingManager::Instance();
    if (!prefab || !pools) return;
    const std::string& name = PoolName(*prefab);
    if (pools->CheckPoolExistence(name) || !pools->CreatePool(name, prefab, kPoolSize, true)) return;
    if (const PoolingManager::Pool* pool = pools->FindPool(name))
        for (const Ref<Transform>& r : pool->FreeStack)
            if (Transform* t = r.Get()) Recycler(t->Owner(), name);
}

void PooledEffects::Play(SceneObject& effect) {
    ForEachSystem(effect, [](ParticleSystem& ps) { ps.Play(false); });
}

SceneObject* PooledEffects::Spawn(Engine& engine, const PrefabRef& prefab, const glm::vec3& position) {
    if (!prefab) return nullptr;
    PoolingManager* pools = PoolingManager::Instance();
    if (!pools) return engine.Instantiate(*prefab, position, glm::quat(1, 0, 0, 0));
    const std::string& name = PoolName(*prefab);
    if (!pools->CheckPoolExistence(name)) {
        Prepare(prefab);
        if (!pools->FindPool(name)) return nullptr;
    }
    SceneObject* fx = pools->GetInstance(name);
    if (!fx) return nullptr;
    Tween::Kill(&fx->GetTransform());
    fx->GetTransform().SetPosition(position);
    ForEachSystem(*fx, [](ParticleSystem& ps) {
        // The pool takes the copy back; the effect's own stop action would destroy or hide it.
        ps.StopAction = ParticleStopAction::None;
        ps.Stop(false, true);
    });
    Recycler(*fx, name);
    return fx;
}

}  // namespace mw::BaseTemplate
