#pragma once
// Transform: the pose of a scene object within its parent. Left-handed, y up (x right, z into the
// screen); Euler angles in degrees, applied z, then x, then y. Every scene object has exactly one,
// as its first component.
#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace mw {

// A world rotation handed to a transform unconverted (physics keeps the matrix a body stepped to),
// made a quaternion only when something reads it: most of what physics writes back each step is
// never read before the next step overwrites it.
class DeferredRotation {
  public:
    virtual glm::quat Get() const = 0;

  protected:
    DeferredRotation() = default;
    DeferredRotation(const DeferredRotation&) = default;
    DeferredRotation& operator=(const DeferredRotation&) = default;
    ~DeferredRotation() = default;
};

class Transform : public Component {
    MW_COMPONENT(Transform, Component)

  public:
    static void Describe(TypeBuilder<Transform>& t);

    glm::vec3 LocalPosition() const { return _localPosition; }
    glm::quat LocalRotation() const { return Local(); }
    glm::vec3 LocalScale() const { return _localScale; }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 Position() const {
        // A root's matrix would only carry its local position (adding zeros turns -0 into +0, as the
        // product does), and physics asks every body's position each step right after moving it.
        if (!_parent) return _localPosition + glm::vec3(0.0f);
        return glm::vec3(LocalToWorld()[3]);
    }
    glm::quat Rotation() const;
    glm::vec3 EulerAngles() const;
    // The product of the scales up the hierarchy (exact when no parent is rotated and scaled unevenly).
    glm::vec3 LossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetEulerAngles(const glm::vec3& degrees);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
    // As SetPositionAndRotation(p, rotation.Get()), with the rotation read and normalised only when
    // first asked for. `rotation` must keep its value until then, or until ResolveRotation or a
    // new rotation replaces it. A transform with a parent takes the rotation at once. Physics' own
    // write: it is not counted in this transform's pose watch (WatchPose), only in those below it.
    void SetPositionAndDeferredRotation(const glm::vec3& p, const DeferredRotation& rotation) {
        // Inline for the common case, a root with no children and no layout watch: every moving body
        // each step.
        if (!_parent && !_layoutWatched && _children.empty()) {
            _localPosition = p;
            _deferred = &rotation;
            _worldDirty = true;
            ++_worldVersion;
            return;
        }
        SetPositionAndDeferredRotationSlow(p, rotation);
    }
    bool RotationDeferredTo(const DeferredRotation& rotation) const { return _deferred == &rotation; }
    // Takes a deferred rotation in now.
    void ResolveRotation() const;

    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

    void Translate(const glm::vec3& worldDelta) { SetPosition(Position() + worldDelta); }
    void Rotate(const glm::vec3& localEulerDegrees);
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return Rotation() * local; }

    // Hierarchy.
    Transform* Parent() const { return _parent; }
    // Re-parents; with keepWorldPose the world pose stays and the local pose is recomputed.
    // Re-parenting under a descendant of itself is refused with an error line.
    void SetParent(Transform* parent, bool keepWorldPose = true);
    std::size_t ChildCount() const { return _children.size(); }
    Transform* Child(std::size_t i) const { return _children[i]; }
    const std::vector<Transform*>& Children() const { return _children; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform* Root();
    bool IsChildOf(const Transform& ancestor) const;
    // The descendant at a "A/B/C" path of names, or nullptr.
    Transform* Find(std::string_view path) const;

    // Grows whenever this transform's world pose may have changed (own write or an ancestor's).
    // Physics compares it with the value it last synced from.
    std::uint64_t WorldVersion() const { return _worldVersion; }

    // A watched transform tells the engine of every change to its pose, its place in the hierarchy,
    // its activation and its components (Engine::LayoutVersion), so a canvas lays itself out again
    // only when something under it changed. Canvas elements are watched; nothing else pays for it.
    void WatchLayout() { _layoutWatched = true; }
    bool LayoutWatched() const { return _layoutWatched; }

    // A pose-watched transform counts every change to its world pose in the engine's
    // WatchedPoseVersion of each group it is watched in (0 or 1), so physics looks for moved
    // colliders and bodies only in a step after one moved. A watch is never taken back: a stale one
    // costs physics one look more.
    void WatchPose(int group) { _poseWatch |= static_cast<std::uint8_t>(1u << (group & 1)); }

    static glm::quat EulerToQuat(const glm::vec3& degrees);
    static glm::vec3 QuatToEuler(const glm::quat& q);

  private:
    friend class SceneObject;
    friend class Scene;
    friend class Engine;
    // A write by the one who watches this transform need not tell it (noteOwnWatch false); what moves
    // below it still counts.
    void MarkWorldDirty(bool noteOwnWatch = true);
    void SetPositionAndDeferredRotationSlow(const glm::vec3& p, const DeferredRotation& rotation);
    void SetLocalPose(const glm::vec3& p, const glm::quat& q);
    const glm::quat& Local() const {
        if (_deferred) ResolveRotation();
        return _localRotation;
    }
    void NoteLayoutChange() const;
    void NoteWatchedPoseChange() const;

    glm::vec3 _localPosition{0};
    mutable glm::quat _localRotation{1, 0, 0, 0};
    mutable const DeferredRotation* _deferred = nullptr;
    glm::vec3 _localScale{1};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    mutable glm::mat4 _localToWorld{1};
    mutable bool _worldDirty = true;
    std::uint64_t _worldVersion = 1;
    bool _layoutWatched = false;
    std::uint8_t _poseWatch = 0;  // bit g: watched in group g
};

}  // namespace mw
