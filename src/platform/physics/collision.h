#pragma once
// Results that physics hands to game code: contacts of a collision and ray-cast hits. They are plain
// data, valid to copy and keep; the Collider and RigidBody pointers inside are only valid during the
// call that delivered them (keep a Ref<Collider> to hold on to one).
#include <array>
#include <cstdint>

#include <glm/vec3.hpp>

namespace mw {

class Collider;
class RigidBody;

struct ContactPoint {
    glm::vec3 point{0};    // world position, midway between the two surfaces
    glm::vec3 normal{0};   // unit, pointing from the other collider towards this one
    float separation = 0;  // distance between the surfaces; negative while they overlap
};

// What OnCollisionEnter receives, seen from the receiving side.
struct Collision {
    static constexpr int kMaxContacts = 4;

    Collider* collider = nullptr;      // the other collider
    RigidBody* rigidbody = nullptr;    // the other collider's body, or null for a static collider
    Collider* thisCollider = nullptr;  // the receiving side's own collider
    // The other side's velocity minus this side's, at the centres of mass, as they were just before the
    // step in which they met (m/s). A marble hit by another receives roughly the hitter's velocity.
    glm::vec3 relativeVelocity{0};
    std::array<ContactPoint, kMaxContacts> contacts{};
    int contactCount = 0;

    const ContactPoint& GetContact(int i) const { return contacts[static_cast<std::size_t>(i)]; }
};

struct RaycastHit {
    Collider* collider = nullptr;
    RigidBody* rigidbody = nullptr;  // the hit collider's body, or null
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;  // from the ray's origin along its unit direction
};

// All 32 layers.
inline constexpr std::uint32_t kAllLayers = 0xffffffffu;

}  // namespace mw
