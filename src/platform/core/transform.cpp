/*
 * Stores each pose relative to the parent and derives the world pose from it. The world matrix is
 * cached and rebuilt on the next read, after MarkWorldDirty has flagged the transform and its
 * whole subtree. A rotation may still be waiting in _deferred, so reads go through Local(), and a
 * write of a new rotation must drop the pending one. Re-parenting and reordering also keep the
 * scene's list of roots in step and tell the engine.
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace mw {

void Transform::Describe(TypeBuilder<Transform>& t) {
    // The table goes through the setters, so a value read from JSON also marks the world matrix
    // stale. Rotation is exposed as Euler degrees.
    t.Property<glm::vec3>(
        "position", [](const Transform& x) { return x.LocalPosition(); },
        [](Transform& x, glm::vec3 v) { x.SetLocalPosition(v); });
    t.Property<glm::vec3>(
        "rotation", [](const Transform& x) { return x.LocalEulerAngles(); },
        [](Transform& x, glm::vec3 v) { x.SetLocalEulerAngles(v); });
    t.Property<glm::vec3>(
        "scale", [](const Transform& x) { return x.LocalScale(); },
        [](Transform& x, glm::vec3 v) { x.SetLocalScale(v); });
}

glm::quat Transform::EulerToQuat(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;  // z first, then x, then y
}

// Undoes EulerToQuat by reading the angles out of the matrix of Ry * Rx * Rz, where row 1, column
// 2 is -sin(x). Results lie from 0 up to but not including 360.
glm::vec3 Transform::QuatToEuler(const glm::quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm indexes a matrix by column first; the lambda lets the formulas below use row, column.
    auto R = [&](int row, int col) { return m[col][row]; };
    // Rounding can push the value slightly past 1, where asin would return NaN.
    const float sx = std::clamp(-R(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    } else {
        // With x within about a degree of 90 either way, cos(x) nearly vanishes and y and z turn
        // about the same axis. The whole turn goes into y and z is set to 0.
        y = std::atan2(-R(2, 0), R(0, 0));
        z = 0;
    }
    glm::vec3 e = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        // fmod keeps the sign, so -90 becomes 270 after the addition. A tiny negative such as
        // -0.0001 would come out just under 360, and the last test turns it into 0.
        e[i] = std::fmod(e[i], 360.0f);
        if (e[i] < 0) e[i] += 360.0f;
        if (e[i] >= 359.9995f) e[i] = 0;
    }
    return e;
}

glm::vec3 Transform::LocalEulerAngles() const {
    return QuatToEuler(Local());
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    _localPosition = p;
    MarkWorldDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    // A pending rotation has to go first, or the next read through Local() would overwrite the
    // value set here.
    _deferred = nullptr;
    _localRotation = glm::normalize(q);
    MarkWorldDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    _localScale = s;
    MarkWorldDirty();
}
void Transform::SetLocalEulerAngles(const glm::vec3& d) {
    SetLocalRotation(EulerToQuat(d));
}

const glm::mat4& Transform::LocalToWorld() const {
    if (_worldDirty) {
        // Scale applies first, then rotation, then translation. The parent's matrix is fetched
        // through the same call, so stale ancestors are rebuilt on the way.
        glm::mat4 local = glm::translate(glm::mat4(1), _localPosition) * glm::mat4_cast(Local()) *
                          glm::scale(glm::mat4(1), _localScale);
        _localToWorld = _parent ? _parent->LocalToWorld() * local : local;
        _worldDirty = false;
    }
    return _localToWorld;
}

glm::mat4 Transform::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

glm::quat Transform::Rotation() const {
    return _parent ? _parent->Rotation() * Local() : Local();
}
glm::vec3 Transform::EulerAngles() const {
    return QuatToEuler(Rotation());
}
glm::vec3 Transform::LossyScale() const {
    return _parent ? _parent->LossyScale() * _localScale : _localScale;
}

void Transform::SetPosition(const glm::vec3& p) {
    _localPosition = _parent ? glm::vec3(_parent->WorldToLocal() * glm::vec4(p, 1)) : p;
    MarkWorldDirty();
}
void Transform::SetRotation(const glm::quat& q) {
    _deferred = nullptr;
    // World rotation is parent * local, so the local one is the parent's inverse times the wanted
    // world rotation.
    _localRotation = glm::normalize(_parent ? glm::inverse(_parent->Rotation()) * q : q);
    MarkWorldDirty();
}
void Transform::SetEulerAngles(const glm::vec3& d) {
    SetRotation(EulerToQuat(d));
}
void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    // One pass down the children for both (physics writes every moving body back each step).
    SetLocalPose(p, q);
    MarkWorldDirty();
}
// Takes a world pose and stores it as a local one. It does not mark the matrix stale; the callers
// do that once, after both parts are written.
void Transform::SetLocalPose(const glm::vec3& p, const glm::quat& q) {
    _localPosition = _parent ? glm::vec3(_parent->WorldToLocal() * glm::vec4(p, 1)) : p;
    _deferred = nullptr;
    _localRotation = glm::normalize(_parent ? glm::inverse(_parent->Rotation()) * q : q);
}

void Transform::SetPositionAndDeferredRotationSlow(const glm::vec3& p, const DeferredRotation& rotation) {
    // Under a parent the local rotation depends on the parent's rotation at this moment, so it
    // cannot wait. For a root, world and local are the same and keeping the pointer is enough.
    if (_parent) {
        SetLocalPose(p, rotation.Get());
    } else {
        _localPosition = p;
        _deferred = &rotation;
    }
    MarkWorldDirty(false);
}

void Transform::ResolveRotation() const {
    if (!_deferred) return;
    const DeferredRotation& rotation = *_deferred;
    // Cleared before Get runs, so Local() does not come back here. The members are mutable because
    // a const read can trigger this.
    _deferred = nullptr;
    _localRotation = glm::normalize(rotation.Get());
}

void Transform::Rotate(const glm::vec3& localEulerDegrees) {
    // Multiplying on the right turns about the object's own axes rather than the parent's.
    SetLocalRotation(Local() * EulerToQuat(localEulerDegrees));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& up) {
    glm::vec3 dir = target - Position();
    // A target at the transform's own position gives no direction to normalise, so the rotation is
    // left alone.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(glm::quatLookAtLH(glm::normalize(dir), up));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocal() * glm::vec4(world, 1));
}

void Transform::MarkWorldDirty(bool noteOwnWatch) {
    // Recursion depth is the hierarchy's depth; no allocation on this hot path (tweens, physics sync).
    _worldDirty = true;
    // The walk does not stop at transforms that are already stale: each write must raise the
    // version and reach the watches below, even if nobody read the matrix in between.
    ++_worldVersion;
    if (_layoutWatched) NoteLayoutChange();
    if (_poseWatch && noteOwnWatch) NoteWatchedPoseChange();
    for (Transform* c : _children) c->MarkWorldDirty();
}

void Transform::NoteLayoutChange() const {
    GetEngine().NoteLayoutChange();
}

void Transform::NoteWatchedPoseChange() const {
    GetEngine().NoteWatchedPoseChange(_poseWatch);
}

// The search starts at this transform, so it counts as a child of itself. SetParent relies on that
// to refuse an object as its own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == _parent) return;
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("Transform : cannot parent \"" + Owner().Name() + "\" under its own descendant");
        return;
    }
    // Read before any link changes, because these values are computed through the old parent.
    const glm::vec3 worldPos = Position();
    const glm::quat worldRot = Rotation();
    const glm::vec3 worldScale = LossyScale();
    Scene& scene = Owner().GetScene();
    if (_parent) {
        std::erase(_parent->_children, this);
    } else {
        scene.RemoveRoot(&Owner());
    }
    if (parent && &parent->Owner().GetScene() != &scene) {
        // Parenting across scenes moves the object into the parent's scene.
        scene.MoveSubtree(Owner(), parent->Owner().GetScene());
    }
    _parent = parent;
    if (parent) {
        parent->_children.push_back(this);
    } else {
        Owner().GetScene().AddRoot(&Owner());
    }
    // Without this step the local values stay as they are, and the object moves with its new
    // parent's frame.
    if (keepWorldPose) {
        _parent = parent;
        _localPosition = parent ? glm::vec3(parent->WorldToLocal() * glm::vec4(worldPos, 1)) : worldPos;
        _deferred = nullptr;
        _localRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * worldRot : worldRot);
        // World scale is divided by the new parent's, so 2 under a parent scaled 4 becomes 0.5. An
        // axis where the parent's scale is 0 keeps the world value instead of dividing by zero.
        const glm::vec3 ps = parent ? parent->LossyScale() : glm::vec3(1);
        _localScale = glm::vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                                ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                                ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
    }
    // Marked stale before activation is refreshed, so an OnEnable or OnDisable run by the next
    // line reads the new pose.
    MarkWorldDirty();
    Owner().RefreshActiveInHierarchy(parent ? parent->Owner().ActiveInHierarchy() : true);
    GetEngine().NotifyHierarchyChanged(*this);
}

int Transform::SiblingIndex() const {
    if (_parent) {
        auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
        return static_cast<int>(it - _parent->_children.begin());
    }
    const auto& roots = Owner().GetScene().Roots();
    auto it = std::find(roots.begin(), roots.end(), &Owner());
    return static_cast<int>(it - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (_parent) {
        auto& v = _parent->_children;
        // Taken out first, so the index counts among the other siblings. In A, B, C, moving A to 1
        // gives B, A, C; an index of 9 is clamped to 2 and puts it last.
        std::erase(v, this);
        index = std::clamp(index, 0, static_cast<int>(v.size()));
        v.insert(v.begin() + index, this);
    } else {
        Scene& s = Owner().GetScene();
        s.RemoveRoot(&Owner());
        s.AddRoot(&Owner(), index);
    }
    GetEngine().NotifyHierarchyChanged(*this);
}

// Goes down one name per step and takes the first child that matches, without trying a later
// sibling of the same name if the rest of the path fails. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->_children) {
            if (c->Owner().Name() == name) {
                next = c;
                break;
            }
        }
        cur = next;
        // Without a slash the name was the last one, and the emptied path ends the loop.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

}  // namespace mw
