#pragma once
// ResetRigidbodyCenter: a physical part that locks once it has turned into place. Its rigid body's
// centre of mass is put on the object's origin (so it turns about its pivot); on every physics step,
// once its local rotation is within kLockAngle degrees of FocusedRotation, it snaps exactly there and
// its body becomes kinematic, for the rest of the level. Main thread.
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class RigidBody;

class ResetRigidbodyCenter : public Component {
    MW_COMPONENT(ResetRigidbodyCenter, Component)

  public:
    static void Describe(TypeBuilder<ResetRigidbodyCenter>& t);

    static constexpr float kLockAngle = 15;  // degrees

    bool Locked() const { return _locked; }
    // Degrees between the local rotation and FocusedRotation.
    float AngleToRest() const;

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;

    // ---- designer values ----
    glm::vec3 FocusedRotation{0};  // Euler degrees, local

  private:
    Ref<RigidBody> _rigidbody;
    bool _locked = false;
};

}  // namespace mw
