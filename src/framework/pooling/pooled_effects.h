#pragma once
// Pooled effects: particle effects that appear every few seconds (sparks, bursts) come from the
// scene's PoolingManager instead of being built and destroyed each time. Spawn takes a free copy of
// the effect (the pool, named after the authored object, is made on first use and grows when every
// copy is busy), puts it at the point with its particles cleared, and PooledEffect hands it back once
// every particle system on it has played out. Without a PoolingManager in the scene, Spawn makes a
// plain copy that destroys itself as authored. The caller sets bursts and then calls Play. Main thread.
#include <string>

#include <glm/vec3.hpp>

#include "platform/core/asset_database.h"
#include "platform/core/component.h"

namespace mw::BaseTemplate {

struct PooledEffects {
    static constexpr int kPoolSize = 6;
    // The authored object's path: one pool per effect, named without building a string.
    static const std::string& PoolName(const Prefab& prefab) { return prefab.Path(); }
    // nullptr when the effect cannot be built. A reused copy's tweens are killed: one started on its
    // last use (a rise) would move it again.
    static SceneObject* Spawn(Engine& engine, const PrefabRef& prefab, const glm::vec3& position);
    // Makes the effect's pool now (a scene's load) rather than on its first use in play, where
    // building its copies would cost that frame. Nothing without a PoolingManager or a prefab.
    static void Prepare(const PrefabRef& prefab);
    // Plays every particle system on the effect and below it (an effect of several systems).
    static void Play(SceneObject& effect);
};

class PooledEffect : public Component {
    MW_COMPONENT(PooledEffect, Component)

  public:
    static void Describe(TypeBuilder<PooledEffect>& t);

    std::string PoolName;
    void OnLateFrame() override;
};

}  // namespace mw::BaseTemplate
