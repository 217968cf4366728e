#pragma once
// RigidBody: makes its object move under physics. It owns the solid colliders on its object and on
// children that have no body of their own; their shapes form one body. After each physics step the
// body writes its pose to its transform; a transform written by code, a parent move or a tween is
// pushed to the body before the next step (a teleport that keeps the velocity).
//
// Units: metres, seconds, kilograms, radians. Velocities and forces are in world space. Calls are
// valid at any point of the frame on the main thread; forces accumulate until the next step.
// A disabled body (or one on an inactive object) is out of the world: forces on it are dropped,
// its velocity is kept for when it returns.
#include <cstdint>
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/type_info.h"

namespace mw {

class PhysicsWorld;
namespace physics_detail {
struct BodyState;
}

enum class ForceMode {
    Force,           // newtons (N·m for torques), spread over the next step
    Acceleration,    // m/s² (rad/s²), mass ignored, spread over the next step
    Impulse,         // N·s (N·m·s), applied at once
    VelocityChange,  // m/s (rad/s), mass ignored, applied at once
};

// Axes held still, in world space. Values match the authored data's numbers.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints bits) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(bits)) != 0;
}

template <>
struct EnumNames<RigidbodyConstraints> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"None",
                                            "FreezePositionX",
                                            "FreezePositionY",
                                            "FreezePositionZ",
                                            "FreezeRotationX",
                                            "FreezeRotationY",
                                            "FreezeRotationZ",
                                            "FreezePosition",
                                            "FreezeRotation",
                                            "FreezeAll"};
    static constexpr long long values[] = {0, 2, 4, 8, 16, 32, 64, 14, 112, 126};
};

class RigidBody : public Component {
    MW_COMPONENT(RigidBody, Component)

  public:
    static void Describe(TypeBuilder<RigidBody>& t);
    RigidBody();
    ~RigidBody() override;

    // kg, above 0. A bad value is refused with an error line.
    float Mass() const { return _mass; }
    void SetMass(float mass);
    // Linear and angular damping per second, 0 or more (0 = none).
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    // rad/s; 0 (the default) is no limit. Applied inside each physics step, after the solver and
    // before the rotation is integrated, so a hard spin (a launch kick, a bumper) cannot carry into
    // the contacts of the next step.
    float MaxAngularVelocity() const { return _maxAngularVelocity; }
    void SetMaxAngularVelocity(float limit);

    bool IsKinematic() const { return _isKinematic; }
    // A kinematic body is moved only through its transform; it pushes dynamic bodies, gets trigger
    // events and collisions with dynamic bodies, and ignores forces and velocity writes.
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool use);

    RigidbodyConstraints Constraints() const { return _constraints; }
    // Frozen axes keep their coordinate exactly; velocity along them is dropped. With everything frozen
    // the body does not move under physics at all: moving its transform teleports it, and it wakes
    // nothing it touches.
    void SetConstraints(RigidbodyConstraints constraints);

    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& w);
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    // In the object's local space. By default the centre of the colliders' volumes.
    glm::vec3 CenterOfMass() const;
    void SetCenterOfMass(const glm::vec3& local);
    void ResetCenterOfMass();
    glm::vec3 WorldCenterOfMass() const;

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    float _mass = 1;
    float _drag = 0;
    float _angularDrag = 0.05f;
    float _maxAngularVelocity = 0;
    bool _isKinematic = false;
    bool _useGravity = true;
    bool _autoCenterOfMass = true;
    RigidbodyConstraints _constraints = RigidbodyConstraints::None;
    glm::vec3 _centerOfMass{0};
    // Kept while the body is out of the world.
    glm::vec3 _velocity{0};
    glm::vec3 _angularVelocity{0};
    PhysicsWorld* _world = nullptr;
    std::unique_ptr<physics_detail::BodyState> _state;
};

}  // namespace mw
