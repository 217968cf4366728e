// Colliders: their Bullet shapes, which object each belongs to (its own, or a child of its body's
// compound), and the compound a body builds from its colliders.
#include "platform/physics/physics_internal.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace mw {

using physics_detail::BodyState;
using physics_detail::ColliderState;
using physics_detail::Sim;
using physics_detail::SimKind;
using physics_detail::ToBt;
using physics_detail::ToGlm;

// Registers a collider, creating its state the first time, and leaves shape and placement to Home
// through the queue. A second call while registered changes nothing. The state outlives
// RemoveCollider, so a collider that comes back still has the shape it had.
void PhysicsWorld::Impl::AddCollider(Collider& c) {
    if (!c._state) c._state = std::make_unique<ColliderState>();
    ColliderState& st = *c._state;
    if (st.registered) return;
    // Must be set before QueueHome, which ignores unregistered colliders.
    st.registered = true;
    st.sim.collider = &c;
    st.sim.transform = &c.GetTransform();
    colliders.push_back(&c);
    QueueHome(c);
}

// Takes the collider out of its body, the world and the lists but keeps its state. With destroying
// set, its exits go out at once instead of waiting for a step.
void PhysicsWorld::Impl::RemoveCollider(Collider& c, bool destroying) {
    if (!c._state || !c._state->registered) return;
    ColliderState& st = *c._state;
    DetachFromBody(c);
    RemoveFromWorld(st.sim);
    st.sim.attachedBody = nullptr;
    st.registered = false;
    st.homeQueued = false;
    std::erase(colliders, &c);
    // The queue holds raw pointers, so a collider that leaves must not stay in it.
    std::erase(homeQueue, &c);
    if (destroying) DispatchExitsNow(c);
}

// Removes the collider and then frees its state, in that order because the removal reads the
// state. Records of the last step that name it are dropped as well.
void PhysicsWorld::Impl::ForgetCollider(Collider& c) {
    RemoveCollider(c, false);
    std::erase_if(previous, [&](const PairRecord& p) { return p.a.Get() == &c || p.b.Get() == &c; });
    // The pair table stores positions in `previous`, which the erase may have shifted.
    previousIndexStale = true;
    c._state.reset();
    c._world = nullptr;
}

// Needs an existing state. The homeQueued flag keeps a collider from being queued twice.
void PhysicsWorld::Impl::QueueHome(Collider& c) {
    ColliderState& st = *c._state;
    if (st.homeQueued || !st.registered) return;
    st.homeQueued = true;
    homeQueue.push_back(&c);
}

// Takes the collider out of its body's children, then rebuilds a registered body at once. The
// child must be erased first, or RebuildBody would put it straight back into the shape.
void PhysicsWorld::Impl::DetachFromBody(Collider& c) {
    ColliderState& st = *c._state;
    RigidBody* old = st.owner;
    if (!old) return;
    st.owner = nullptr;
    if (old->_state) {
        std::erase(old->_state->children, &c);
        // Rebuild now: the body's shape may point at this collider's shape, which can go at any moment.
        if (old->_state->registered) RebuildBody(*old);
    }
}

// Gives position and rotation without scale, since BuildShape puts the scale into the shape
// itself. A mesh has no centre: its vertices are already in the object's frame.
btTransform PhysicsWorld::Impl::ColliderWorldPose(Collider& c) const {
    const Transform& t = c.GetTransform();
    const glm::vec3 scale = t.LossyScale();
    glm::vec3 center(0);
    switch (c.Kind()) {
        case Collider::ShapeKind::Sphere:
            center = static_cast<SphereCollider&>(c).Center();
            break;
        case Collider::ShapeKind::Box:
            center = static_cast<BoxCollider&>(c).Center();
            break;
        case Collider::ShapeKind::Capsule:
            center = static_cast<CapsuleCollider&>(c).Center();
            break;
        case Collider::ShapeKind::Mesh:
            break;
    }
    const glm::quat rot = t.Rotation();
    // The centre is scaled first, then rotated: centre (0, 1, 0) at scale 2, turned 90 degrees
    // about z, lands at an offset of (-2, 0, 0).
    return btTransform(ToBt(rot), ToBt(t.Position() + rot * (center * scale)));
}

// Builds the scaled shape and notes the scale and use it was built for, which Home and RebuildBody
// compare to decide on a rebuild. Returns false when a mesh is unusable, leaving no shape. For a
// body's child the caller must already have the body out of the world, because the old shape is
// freed here.
bool PhysicsWorld::Impl::BuildShape(Collider& c, bool forBody) {
    ColliderState& st = *c._state;
    // Bullet must not hold the old shape while it goes (a body's shape is rebuilt by our caller).
    RemoveFromWorld(st.sim);
    const glm::vec3 scale = c.GetTransform().LossyScale();
    const glm::vec3 s = glm::abs(scale);
    std::unique_ptr<btCollisionShape> shape;
    float volume = 0;
    switch (c.Kind()) {
        case Collider::ShapeKind::Sphere: {
            // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at
            // scale (1, 3, 2) gives 1.5.
            const float r = static_cast<SphereCollider&>(c).Radius() * std::max({s.x, s.y, s.z});
            shape = std::make_unique<btSphereShape>(r);
            volume = 4.18879f * r * r * r;
            break;
        }
        case Collider::ShapeKind::Box: {
            const glm::vec3 half = static_cast<BoxCollider&>(c).Size() * s * 0.5f;
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // Bullet keeps the margin inside the box; thin boards need a thinner one.
            const float thinnest = std::min({half.x, half.y, half.z});
            box->setMargin(std::min(box->getMargin(), thinnest * 0.5f));
            shape = std::move(box);
            volume = 8 * half.x * half.y * half.z;
            break;
        }
        case Collider::ShapeKind::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(c);
            const int axis = cap.Direction();
            const float along = s[axis];
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float r = cap.Radius() * across;
            // Height runs from tip to tip, while Bullet wants the distance between the cap
            // centres. Along y with height 2, radius 0.5 and scale (1, 3, 2), r is 1 and h is 6 -
            // 2 = 4. A height below the two caps is clamped to 0, which leaves a sphere.
            const float h = std::max(cap.Height() * along - 2 * r, 0.0f);
            if (axis == 0)
                shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (axis == 2)
                shape = std::make_unique<btCapsuleShapeZ>(r, h);
            else
                shape = std::make_unique<btCapsuleShape>(r, h);
            volume = 3.14159265f * r * r * (h + 4.0f / 3.0f * r);
            break;
        }
        case Collider::ShapeKind::Mesh: {
            auto& mesh = static_cast<MeshCollider&>(c);
            const auto& verts = mesh.Vertices();
            const auto& idx = mesh.Indices();
            std::string problem;
            // Checked before Bullet follows the indices into the vertex data; the search stops at
            // the first bad index.
            if (verts.empty() || idx.empty())
                problem = "has no triangles";
            else if (idx.size() % 3 != 0)
                problem = "has " + std::to_string(idx.size()) + " indices, not whole triangles";
            else
                for (int i : idx)
                    if (i < 0 || static_cast<std::size_t>(i) >= verts.size()) {
                        problem = "has an index (" + std::to_string(i) + ") outside its " +
                                  std::to_string(verts.size()) + " vertices";
                        break;
                    }
            if (!problem.empty()) {
                // Logged once, until a usable mesh clears the flag.
                if (!st.meshErrorReported)
                    Log::Error("MeshCollider : \"" + c.Owner().Name() + "\" " + problem +
                               "; it takes no part in physics");
                st.meshErrorReported = true;
                st.shape.reset();
                st.meshInterface.reset();
                // The failure counts as built, so it is not tried again until the shape is marked
                // dirty or the scale or use changes.
                st.shapeDirty = false;
                st.builtScale = scale;
                st.builtForBody = forBody;
                st.volume = 0;
                return false;
            }
            st.meshErrorReported = false;
            // Bullet's triangle mesh shape is meant for objects that don't move, so a mesh on a
            // body becomes its convex hull, with hollows filled. This also goes for a trigger
            // riding on a body.
            if (forBody) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const glm::vec3& v : verts) hull->addPoint(ToBt(v * s), false);
                hull->recalcLocalAabb();
                btVector3 lo, hi;
                hull->getAabb(btTransform::getIdentity(), lo, hi);
                // The bounding box stands in for the hull's volume. RebuildBody uses volumes just
                // as relative weights for the centre of mass and the mass shares.
                const btVector3 e = hi - lo;
                volume = e.x() * e.y() * e.z();
                shape = std::move(hull);
            } else {
                st.meshVertices.clear();
                for (const glm::vec3& v : verts) {
                    st.meshVertices.push_back(v.x * s.x);
                    st.meshVertices.push_back(v.y * s.y);
                    st.meshVertices.push_back(v.z * s.z);
                }
                st.meshIndices = idx;
                // Bullet keeps pointers into these two vectors and copies nothing, so they live in
                // the state and must not be resized while the shape is in use.
                st.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(st.meshIndices.size() / 3), st.meshIndices.data(), 3 * sizeof(int),
                    static_cast<int>(verts.size()), st.meshVertices.data(), 3 * sizeof(btScalar));
                shape = std::make_unique<btBvhTriangleMeshShape>(st.meshInterface.get(), true);
            }
            break;
        }
    }
    st.shape = std::move(shape);
    st.builtScale = scale;
    st.builtForBody = forBody;
    st.shapeDirty = false;
    st.volume = volume;
    return st.shape != nullptr;
}

// Sets up the collider's own Bullet object as a static or a trigger, reusing the object if there
// is one. It leaves the world first and joins again last, once shape, flags and pose are set.
// Without a shape it stays out.
void PhysicsWorld::Impl::EnsureOwnObject(Collider& c, SimKind kind, RigidBody* attachedBody) {
    ColliderState& st = *c._state;
    Sim& s = st.sim;
    RemoveFromWorld(s);
    if (!st.shape) return;
    if (!st.object) st.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *st.object;
    o.setCollisionShape(st.shape.get());
    o.setUserPointer(&s);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // Bullet still finds a trigger's contacts but lets them push nothing.
    if (kind == SimKind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setFriction(c.Friction());
    o.setRestitution(c.Bounciness());
    o.setWorldTransform(ColliderWorldPose(c));
    s.kind = kind;
    s.object = &o;
    s.attachedBody = attachedBody;
    s.body = nullptr;
    s.dynamic = false;
    s.bulletKinematic = false;
    s.frozenAll = false;
    s.layer = c.Owner().Layer() & 31;
    // Matches the pose just set, so the transform counts as synced until it changes again.
    s.syncedVersion = c.GetTransform().WorldVersion();
    c.GetTransform().WatchPose(physics_detail::kWatchColliders);
    AddToWorld(s);
}

// Decides where a collider belongs. A trigger, or a solid collider with no body, gets an object of
// its own; a solid collider with a body becomes a child of that body's shape.
void PhysicsWorld::Impl::Home(Collider& c) {
    ColliderState& st = *c._state;
    if (!st.registered) return;
    RigidBody* body = nullptr;
    // The walk starts at the collider's own object, so the nearest registered body wins. An
    // unregistered one is passed over, and the collider goes to a body further up if there is one.
    for (Transform* t = &c.GetTransform(); t && !body; t = t->Parent()) {
        for (auto& comp : t->Owner().Components()) {
            auto* rb = dynamic_cast<RigidBody*>(comp.get());
            if (rb && rb->_state && rb->_state->registered) {
                body = rb;
                break;
            }
        }
    }
    if (c.IsTrigger() || !body) {
        DetachFromBody(c);
        const bool forBody = body != nullptr;
        if (st.shapeDirty || st.builtForBody != forBody || st.builtScale != c.GetTransform().LossyScale())
            BuildShape(c, forBody);
        EnsureOwnObject(c, c.IsTrigger() ? SimKind::Trigger : SimKind::Static, body);
        return;
    }
    RemoveFromWorld(st.sim);
    st.sim.attachedBody = nullptr;
    if (st.owner != body) {
        DetachFromBody(c);
        auto& kids = body->_state->children;
        // Children stay sorted by creation index: 5 goes between 3 and 9. This order sets the
        // compound's child indices and which collider gives the body its friction.
        auto at = std::lower_bound(kids.begin(), kids.end(), &c, [](Collider* x, Collider* y) {
            return x->CreationIndex() < y->CreationIndex();
        });
        kids.insert(at, &c);
        st.owner = body;
    }
    // Queued even when the owner is unchanged, since the collider may be here for a new shape or
    // scale, which RebuildBody applies.
    QueueBody(*body);
}

// Makes the body's shape, centre of mass and unit inertia anew from its children, then puts it
// back in the world at its transform's pose. Does nothing until the body is registered and has its
// Bullet body.
void PhysicsWorld::Impl::RebuildBody(RigidBody& rb) {
    BodyState& st = *rb._state;
    if (!st.registered || !st.rigid) return;
    btRigidBody& body = *st.rigid;
    Sim& s = st.sim;
    const Transform& t = rb.GetTransform();
    const glm::vec3 bodyPos = t.Position();
    const glm::quat bodyRot = t.Rotation();
    const glm::quat invRot = glm::inverse(bodyRot);

    // Has to come before the loop, where BuildShape may free a shape the body still uses.
    RemoveFromWorld(s);
    std::vector<BodyPart>& parts = partScratch;
    parts.clear();
    float totalVolume = 0;
    glm::vec3 weighted(0);
    st.childrenElsewhere = false;
    for (Collider* c : st.children) {
        ColliderState& cs = *c->_state;
        st.childrenElsewhere = st.childrenElsewhere || &c->GetTransform() != &t;
        if (cs.shapeDirty || !cs.builtForBody || cs.builtScale != c->GetTransform().LossyScale())
            BuildShape(*c, true);
        cs.childVersion = c->GetTransform().WorldVersion();
        // A collider with an unusable mesh stays a child but adds no part, so `shaped` can be
        // shorter than `children`.
        if (!cs.shape) continue;
        const btTransform world = ColliderWorldPose(*c);
        const glm::vec3 localPos = invRot * (ToGlm(world.getOrigin()) - bodyPos);
        const glm::quat localRot = invRot * ToGlm(world.getRotation());
        parts.push_back({c, btTransform(ToBt(localRot), ToBt(localPos)), cs.volume});
        totalVolume += cs.volume;
        weighted += localPos * cs.volume;
    }
    // The automatic centre weighs the parts by volume: volume 1 at x = 0 and volume 3 at x = 4
    // give 12 / 4 = 3. With no volume it falls back to the object's origin.
    if (rb._autoCenterOfMass)
        st.com = totalVolume > 0 ? weighted / totalVolume : glm::vec3(0);
    else
        st.com = rb._centerOfMass;

    st.compound.reset();
    btCollisionShape* shape = &st.empty;
    // Inertia per kilogram; ApplyBodyMode scales it by the mass.
    btVector3 inertia(0, 0, 0);
    const float mass = 1;
    s.compound = false;
    // A lone shape exactly at the centre of mass is used directly, sparing the compound. The
    // slightest offset or turn needs one, as a body's shape has no local transform.
    if (parts.size() == 1 && st.com == glm::vec3(0) && parts[0].local.getOrigin().isZero() &&
        parts[0].local.getRotation() == btQuaternion::getIdentity()) {
        shape = parts[0].collider->_state->shape.get();
        shape->calculateLocalInertia(mass, inertia);
    } else if (!parts.empty()) {
        st.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
        const btVector3 shift = ToBt(st.com);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            btTransform local = parts[i].local;
            // Bullet takes a body's origin as its centre of mass, so the parts move back by it: a
            // part at x = 4 with the centre at 3 sits at 1. The pose set below adds the shift
            // again.
            local.setOrigin(local.getOrigin() - shift);
            parts[i].collider->_state->childLocal = local;
            st.compound->addChildShape(local, parts[i].collider->_state->shape.get());
            // Each part's own inertia turned into the body frame, plus its offset (parallel axes).
            const float m = totalVolume > 0 ? mass * parts[i].volume / totalVolume
                                            : mass / static_cast<float>(parts.size());
            btVector3 own;
            parts[i].collider->_state->shape->calculateLocalInertia(m, own);
            const btMatrix3x3& R = local.getBasis();
            const btVector3 d = local.getOrigin();
            for (int k = 0; k < 3; ++k) {
                btScalar v = 0;
                // Just the diagonal of the turned inertia is kept, because Bullet takes a body's
                // inertia as three values.
                for (int j = 0; j < 3; ++j) v += R[k][j] * R[k][j] * own[j];
                // An offset adds nothing about its own axis: m = 0.5 at (2, 0, 0) adds 0 to x and
                // 2 to both y and z.
                inertia[k] += v + m * (d.length2() - d[k] * d[k]);
            }
        }
        shape = st.compound.get();
        s.compound = true;
    }
    // Contacts name compound children by index: keep the colliders in that order.
    st.shaped.clear();
    for (const BodyPart& p : parts) st.shaped.push_back(p.collider);
    body.setCollisionShape(shape);
    // The body has one friction and one bounciness, taken from the earliest created collider that
    // has a shape. Without parts it keeps its former values.
    if (!parts.empty()) {
        Collider& first = *parts.front().collider;
        body.setFriction(first.Friction());
        body.setRestitution(first.Bounciness());
    }
    // A body without colliders still falls and spins like a unit sphere of its mass.
    st.unitInertia = parts.empty() ? btVector3(0.4f, 0.4f, 0.4f) : inertia;
    const btTransform pose(ToBt(bodyRot), ToBt(bodyPos + bodyRot * st.com));
    body.setWorldTransform(pose);
    // Set along with the world transform, so Bullet does not read the jump from the old pose as
    // motion.
    body.setInterpolationWorldTransform(pose);
    st.frozenOrigin = pose.getOrigin();
    s.layer = rb.Owner().Layer() & 31;
    s.syncedVersion = t.WorldVersion();
    st.shapeDirty = false;
    AddToWorld(s);
    // Comes after unitInertia is set, which it scales by the mass.
    ApplyBodyMode(rb);
}

}  // namespace mw
