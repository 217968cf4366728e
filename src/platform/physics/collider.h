#pragma once
// Colliders: the shapes physics sees. A collider on an object (or under an object) that carries a
// RigidBody moves with that body; any other collider is static, and follows its transform when code
// or a tween moves it. A trigger reports overlaps (OnTriggerEnter/Stay/Exit) instead of colliding.
//
// Shape fields are in the collider object's local space and are multiplied by its lossy scale.
// Changes made between physics steps take effect at the next step (or the next ray cast). Disabling
// the component or deactivating its object takes it out of the world; overlapping triggers then get
// OnTriggerExit at the next step.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace mw {

class PhysicsWorld;
class RigidBody;
namespace physics_detail {
struct ColliderState;
}

class Collider : public Component {
    MW_COMPONENT(Collider, Component)

  public:
    enum class ShapeKind { Sphere, Box, Capsule, Mesh };

    static void Describe(TypeBuilder<Collider>& t);
    ~Collider() override;

    virtual ShapeKind Kind() const = 0;

    bool IsTrigger() const { return _isTrigger; }
    void SetTrigger(bool trigger);
    // Surface friction (0 or more) and bounciness (0 to 1). A pair uses the mean of its two values. A
    // body made of several colliders takes these from its first collider.
    float Friction() const { return _friction; }
    void SetFriction(float friction);
    float Bounciness() const { return _bounciness; }
    void SetBounciness(float bounciness);

    // The body this collider moves with, or null for a static collider. Valid once the collider has
    // been through a physics step or a ray cast since it was enabled.
    RigidBody* AttachedRigidBody() const;

    void OnEnable() override;
    void OnDisable() override;

  protected:
    Collider();
    // A shape field changed: the shape is rebuilt before the next step.
    void ShapeChanged();
    static float CheckedLength(const char* type, const char* field, float value, float fallback);

  private:
    friend class PhysicsWorld;
    bool _isTrigger = false;
    float _friction = 0.6f;
    float _bounciness = 0;
    PhysicsWorld* _world = nullptr;
    std::unique_ptr<physics_detail::ColliderState> _state;
};

class SphereCollider : public Collider {
    MW_COMPONENT(SphereCollider, Collider)

  public:
    static void Describe(TypeBuilder<SphereCollider>& t);
    ShapeKind Kind() const override { return ShapeKind::Sphere; }

    float Radius() const { return _radius; }
    void SetRadius(float radius);
    glm::vec3 Center() const { return _center; }
    void SetCenter(const glm::vec3& center);

  private:
    float _radius = 0.5f;
    glm::vec3 _center{0};
};

class BoxCollider : public Collider {
    MW_COMPONENT(BoxCollider, Collider)

  public:
    static void Describe(TypeBuilder<BoxCollider>& t);
    ShapeKind Kind() const override { return ShapeKind::Box; }

    // Full edge lengths.
    glm::vec3 Size() const { return _size; }
    void SetSize(const glm::vec3& size);
    glm::vec3 Center() const { return _center; }
    void SetCenter(const glm::vec3& center);

  private:
    glm::vec3 _size{1};
    glm::vec3 _center{0};
};

class CapsuleCollider : public Collider {
    MW_COMPONENT(CapsuleCollider, Collider)

  public:
    static void Describe(TypeBuilder<CapsuleCollider>& t);
    ShapeKind Kind() const override { return ShapeKind::Capsule; }

    float Radius() const { return _radius; }
    void SetRadius(float radius);
    // End to end, caps included; never less than twice the radius.
    float Height() const { return _height; }
    void SetHeight(float height);
    // The local axis the capsule runs along: 0 = x, 1 = y, 2 = z.
    int Direction() const { return _direction; }
    void SetDirection(int axis);
    glm::vec3 Center() const { return _center; }
    void SetCenter(const glm::vec3& center);

  private:
    float _radius = 0.5f;
    float _height = 2;
    int _direction = 1;
    glm::vec3 _center{0};
};

// A triangle mesh given as vertices and index triples. Static meshes collide as triangles; a mesh that
// belongs to a RigidBody collides as the convex hull of its vertices.
class MeshCollider : public Collider {
    MW_COMPONENT(MeshCollider, Collider)

  public:
    static void Describe(TypeBuilder<MeshCollider>& t);
    ShapeKind Kind() const override { return ShapeKind::Mesh; }

    // The entry point for mesh data: authored triangle lists today, a mesh asset's triangles once meshes
    // exist as assets. Indices refer to `vertices`, three per triangle; a list that does not form whole
    // triangles or points outside the vertices is refused with an error line when the shape is built,
    // and the collider then takes no part in physics.
    void SetMesh(std::vector<glm::vec3> vertices, std::vector<int> indices);
    const std::vector<glm::vec3>& Vertices() const { return _vertices; }
    const std::vector<int>& Indices() const { return _indices; }

  private:
    std::vector<glm::vec3> _vertices;
    std::vector<int> _indices;
};

}  // namespace mw
