#pragma once
// PhysicsWorld: the engine module that runs the game's rigid-body physics on Bullet. One exists per
// engine; the first RigidBody or Collider to be enabled creates it (engine.GetModule<PhysicsWorld>()).
//
// Each engine physics step, after the components' OnPhysicsStep, it pushes changed transforms and
// shapes to Bullet, steps Bullet once by the fixed delta (no substeps of its own), writes body poses
// back to transforms, then compares this step's trigger overlaps and contacts with the last step's and
// dispatches OnTriggerEnter/Stay/Exit and OnCollisionEnter, ordered by the colliders' creation order.
// A run is a function of its inputs: the same scene and calls give bit-identical poses.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include <glm/vec3.hpp>

#include "platform/core/engine_module.h"
#include "platform/physics/collision.h"

namespace mw {

class Engine;
class Collider;
class RigidBody;
class SceneObject;

class PhysicsWorld : public EngineModule {
  public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    int Order() const override { return -100; }
    void PhysicsStep(float fixedDelta) override;

    // m/s², (0, -9.81, 0) by default. Applies to every body from the next step, sleeping ones included
    // (they are not woken).
    glm::vec3 Gravity() const { return _gravity; }
    void SetGravity(const glm::vec3& gravity);

    // Bodies fall asleep once slower than these for a while (m/s, rad/s); Bullet's own defaults,
    // (0.8, 1), until the game sets values that suit its objects. Applies to every body at once. A
    // negative or non-finite value is refused with an error line.
    float SleepLinearThreshold() const { return _sleepLinear; }
    float SleepAngularThreshold() const { return _sleepAngular; }
    void SetSleepThresholds(float linear, float angular);

    // Whether objects on layers a and b (0..31) collide and report triggers to each other. All pairs
    // do by default. An out-of-range layer is refused with an error line.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;

    // The nearest collider hit by the ray within maxDistance, skipping colliders whose object's layer
    // is not in layerMask and, unless asked, triggers. Pending transform and shape changes are pushed
    // first, so objects created or moved this frame are seen. A zero direction or a negative distance
    // gives no hit.
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      std::uint32_t layerMask = kAllLayers, bool hitTriggers = false);

    // Sphere-capsule and sphere-box contacts without Bullet's general GJK/EPA path, for worlds made
    // from now on. On by default (MW_SPHERE_CONTACTS=0 in the environment turns it off, to compare
    // with Bullet's own contacts): a level plays slightly differently on each, and the shipped
    // solutions are checked on these.
    static bool SphereContacts();
    static void SetSphereContacts(bool on);

    // Makes, for the rigid bodies on an object and below it that have not yet joined the world, what
    // their first activation would: pools call it on each copy they create, so a copy's first launch
    // costs play no allocation. It changes nothing about how the bodies move.
    void Prepare(SceneObject& root);

    // Physics steps taken so far.
    std::uint64_t StepCount() const { return _stepCount; }

    // Internal, for the physics components.
    struct Impl;
    Impl& GetImpl() { return *_impl; }

  private:
    Engine& _engine;
    glm::vec3 _gravity{0, -9.81f, 0};
    float _sleepLinear = 0.8f;
    float _sleepAngular = 1.0f;
    std::uint64_t _stepCount = 0;
    std::unique_ptr<Impl> _impl;
};

// Static facade over the current engine's physics world (Engine::Current()); main thread only.
// Without a current engine, Raycast finds nothing and the gravity calls log an error.
class Physics {
  public:
    static std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                             float maxDistance = std::numeric_limits<float>::infinity(),
                                             std::uint32_t layerMask = kAllLayers, bool hitTriggers = false);
    static glm::vec3 Gravity();
    static void SetGravity(const glm::vec3& gravity);
    static void SetLayerCollision(int a, int b, bool collide);
};

// Registers RigidBody and the collider types with the global type registry.
void RegisterPhysicsTypes();

}  // namespace mw
