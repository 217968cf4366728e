/*
 * Holds the settings of the collision shapes and tells the physics world when they change. Numeric
 * setters refuse bad values with an error line and keep the old ones; accepted changes go to
 * ShapeChanged, which marks the shape dirty and queues the collider instead of rebuilding it on
 * the spot. Enabling finds the PhysicsWorld and adds the collider to it, and disabling takes it
 * out. Properties declared in the Describe functions write through the same setters, so they meet
 * the same checks.
 */
#include "platform/physics/collider.h"

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/rigid_body.h"

namespace mw {

namespace {
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Returns the value to store, so callers can assign the result without a branch. One bad axis
// rejects the whole vector.
glm::vec3 CheckedCenter(const char* type, const glm::vec3& v, const glm::vec3& fallback) {
    if (Finite(v)) return v;
    Log::Error(std::string(type) + " : center must be finite; keeping the previous value");
    return fallback;
}
}  // namespace

// ------------------------------------------------------------------------------------------ Collider

Collider::Collider() = default;

// OnDisable leaves _world set, so a collider that was disabled earlier is still forgotten here.
// The pointer is null if the collider was never enabled.
Collider::~Collider() {
    if (_world) _world->GetImpl().ForgetCollider(*this);
}

// The limits given here repeat those in the setters, which enforce them for direct calls too.
void Collider::Describe(TypeBuilder<Collider>& t) {
    t.Property<bool>(
        "IsTrigger", [](const Collider& c) { return c.IsTrigger(); },
        [](Collider& c, bool v) { c.SetTrigger(v); });
    t.Property<float>(
         "Friction", [](const Collider& c) { return c.Friction(); },
         [](Collider& c, float v) { c.SetFriction(v); })
        .Min(0);
    t.Property<float>(
         "Bounciness", [](const Collider& c) { return c.Bounciness(); },
         [](Collider& c, float v) { c.SetBounciness(v); })
        .Range(0, 1);
}

// _world must be set before AddCollider, since ShapeChanged uses it without a null check once the
// collider is registered.
void Collider::OnEnable() {
    _world = &GetEngine().GetModule<PhysicsWorld>();
    _world->GetImpl().AddCollider(*this);
}

void Collider::OnDisable() {
    // During destruction the other side of each overlap is told now, while this collider still exists.
    if (_world) _world->GetImpl().RemoveCollider(*this, IsBeingDestroyed());
}

// Without a state there is no built shape to invalidate. An unregistered collider is only marked
// dirty, while a registered one is also queued, so several changes in a row just set the same flag
// again.
void Collider::ShapeChanged() {
    if (!_state) return;
    _state->shapeDirty = true;
    if (_state->registered) _world->GetImpl().QueueHome(*this);
}

// NaN fails the first comparison and infinity fails isfinite, so both are refused along with
// negatives; zero is accepted. With a stored 0.5, passing -1 logs an error and returns 0.5.
float Collider::CheckedLength(const char* type, const char* field, float value, float fallback) {
    if (value >= 0 && std::isfinite(value)) return value;
    Log::Error(std::string(type) + " : " + field + " must be 0 or more (got " + std::to_string(value) +
               "); keeping " + std::to_string(fallback));
    return fallback;
}

void Collider::SetTrigger(bool trigger) {
    // Setting the same value again does not mark the shape dirty.
    if (trigger == _isTrigger) return;
    _isTrigger = trigger;
    ShapeChanged();
}

// A refused value still reaches ShapeChanged, with the old friction in place.
void Collider::SetFriction(float friction) {
    _friction = CheckedLength(TypeName(), "friction", friction, _friction);
    ShapeChanged();
}

void Collider::SetBounciness(float bounciness) {
    // Written as a negated range so that NaN is refused too; testing for below 0 or above 1 would
    // let it through.
    if (!(bounciness >= 0 && bounciness <= 1)) {
        Log::Error(std::string(TypeName()) + " : bounciness must be between 0 and 1 (got " +
                   std::to_string(bounciness) + "); keeping " + std::to_string(_bounciness));
        return;
    }
    _bounciness = bounciness;
    ShapeChanged();
}

// Triggers and solid colliders keep their body in different fields of the state, so the trigger
// flag picks which one to read. Before registration the answer is null, which looks the same as a
// static collider.
RigidBody* Collider::AttachedRigidBody() const {
    if (!_state || !_state->registered) return nullptr;
    return _isTrigger ? _state->sim.attachedBody : _state->owner;
}

// ------------------------------------------------------------------------------------------ shapes

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Property<float>(
         "Radius", [](const SphereCollider& c) { return c.Radius(); },
         [](SphereCollider& c, float v) { c.SetRadius(v); })
        .Min(0);
    t.Property<glm::vec3>(
        "Center", [](const SphereCollider& c) { return c.Center(); },
        [](SphereCollider& c, glm::vec3 v) { c.SetCenter(v); });
}

void SphereCollider::SetRadius(float radius) {
    _radius = CheckedLength(kTypeName, "radius", radius, _radius);
    ShapeChanged();
}

void SphereCollider::SetCenter(const glm::vec3& center) {
    _center = CheckedCenter(kTypeName, center, _center);
    ShapeChanged();
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    t.Property<glm::vec3>(
        "Size", [](const BoxCollider& c) { return c.Size(); },
        [](BoxCollider& c, glm::vec3 v) { c.SetSize(v); });
    t.Property<glm::vec3>(
        "Center", [](const BoxCollider& c) { return c.Center(); },
        [](BoxCollider& c, glm::vec3 v) { c.SetCenter(v); });
}

// The three axes are accepted or refused together, so a bad one never leaves a half-updated size.
// Zero is allowed.
void BoxCollider::SetSize(const glm::vec3& size) {
    if (!Finite(size) || size.x < 0 || size.y < 0 || size.z < 0) {
        Log::Error(
            "BoxCollider : size must be finite and 0 or more on every axis; keeping the previous size");
        return;
    }
    _size = size;
    ShapeChanged();
}

void BoxCollider::SetCenter(const glm::vec3& center) {
    _center = CheckedCenter(kTypeName, center, _center);
    ShapeChanged();
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Property<float>(
         "Radius", [](const CapsuleCollider& c) { return c.Radius(); },
         [](CapsuleCollider& c, float v) { c.SetRadius(v); })
        .Min(0);
    t.Property<float>(
         "Height", [](const CapsuleCollider& c) { return c.Height(); },
         [](CapsuleCollider& c, float v) { c.SetHeight(v); })
        .Min(0);
    t.Property<int>(
         "Direction", [](const CapsuleCollider& c) { return c.Direction(); },
         [](CapsuleCollider& c, int v) { c.SetDirection(v); })
        .Range(0, 2);
    t.Property<glm::vec3>(
        "Center", [](const CapsuleCollider& c) { return c.Center(); },
        [](CapsuleCollider& c, glm::vec3 v) { c.SetCenter(v); });
}

void CapsuleCollider::SetRadius(float radius) {
    _radius = CheckedLength(kTypeName, "radius", radius, _radius);
    ShapeChanged();
}

// The height is checked on its own and not against the radius, so the two can be set in either
// order.
void CapsuleCollider::SetHeight(float height) {
    _height = CheckedLength(kTypeName, "height", height, _height);
    ShapeChanged();
}

// An axis outside 0 to 2 is refused rather than clamped: 3 leaves the old direction and does not
// mark the shape dirty.
void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::Error("CapsuleCollider : direction must be 0 (x), 1 (y) or 2 (z) (got " + std::to_string(axis) +
                   "); keeping " + std::to_string(_direction));
        return;
    }
    _direction = axis;
    ShapeChanged();
}

void CapsuleCollider::SetCenter(const glm::vec3& center) {
    _center = CheckedCenter(kTypeName, center, _center);
    ShapeChanged();
}

// Each property replaces one list and passes the current other one back in. Setting both takes two
// SetMesh calls, and in between the indices may not fit the vertices; SetMesh accepts that because
// it does not look at the indices.
void MeshCollider::Describe(TypeBuilder<MeshCollider>& t) {
    t.Property<std::vector<glm::vec3>>(
        "Vertices", [](const MeshCollider& c) { return c.Vertices(); },
        [](MeshCollider& c, std::vector<glm::vec3> v) { c.SetMesh(std::move(v), c.Indices()); });
    t.Property<std::vector<int>>(
        "Indices", [](const MeshCollider& c) { return c.Indices(); },
        [](MeshCollider& c, std::vector<int> v) { c.SetMesh(c.Vertices(), std::move(v)); });
}

// All vertices are checked before either member is touched, so a refusal leaves the old mesh
// whole. The lists are taken by value, so passing this collider's own Vertices() or Indices()
// hands over a copy that the moves below cannot disturb. Empty lists are accepted.
void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<int> indices) {
    for (const glm::vec3& v : vertices) {
        if (!Finite(v)) {
            Log::Error("MeshCollider : vertices must be finite; the mesh is left unchanged");
            return;
        }
    }
    _vertices = std::move(vertices);
    _indices = std::move(indices);
    ShapeChanged();
}

}  // namespace mw
