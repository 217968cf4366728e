// Marble contacts without Bullet's general path (GJK, and EPA once the shapes overlap), which takes
// most of a level's physics: a sphere against a capsule in closed form (the nearest point of the
// capsule's segment to the sphere's centre), and Bullet's own sphere-box algorithm. The contacts
// differ from the general path's in the last bits, so a level plays differently on each.
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <cstdlib>
#include <new>
#include <string_view>

#include "platform/physics/physics_internal.h"
#include "platform/physics/sphere_contacts.h"

namespace mw::physics_detail {
namespace {

// Keeps one manifold for the pair; each run of processCollision adds at most one point to it, and
// the manifold carries points over between steps.
class SphereCapsuleAlgorithm : public btActivatingCollisionAlgorithm {
  public:
    SphereCapsuleAlgorithm(btPersistentManifold* shared, const btCollisionAlgorithmConstructionInfo& ci,
                           const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                           bool swapped)
        : btActivatingCollisionAlgorithm(ci, w0, w1), _manifold(shared), _swapped(swapped) {
        // A manifold passed in stays its giver's to release, refresh and list; _ownManifold marks
        // the one taken here, for which this object does all three.
        if (!_manifold) {
            _manifold = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
            _ownManifold = true;
        }
    }
    ~SphereCapsuleAlgorithm() override {
        if (_ownManifold && _manifold) m_dispatcher->releaseManifold(_manifold);
    }
    // A copy would release the same manifold a second time.
    SphereCapsuleAlgorithm(const SphereCapsuleAlgorithm&) = delete;
    SphereCapsuleAlgorithm& operator=(const SphereCapsuleAlgorithm&) = delete;

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo& /*info*/, btManifoldResult* result) override {
        if (!_manifold) return;
        // Must come before any addContactPoint or refreshContactPoints, which work on the manifold
        // set here.
        result->setPersistentManifold(_manifold);
        const btCollisionObjectWrapper* sphereWrap = _swapped ? w1 : w0;
        const btCollisionObjectWrapper* capsuleWrap = _swapped ? w0 : w1;
        const auto* sphere = static_cast<const btSphereShape*>(sphereWrap->getCollisionShape());
        const auto* capsule = static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
        const btTransform& capsulePose = capsuleWrap->getWorldTransform();
        const btVector3 centre = sphereWrap->getWorldTransform().getOrigin();

        // The core segment in the capsule's own frame: half its length along the up axis, round
        // ends left out.
        btVector3 half(0, 0, 0);
        half[capsule->getUpAxis()] = capsule->getHalfHeight();
        const btVector3 a = capsulePose * -half;
        const btVector3 b = capsulePose * half;
        const btVector3 ab = b - a;
        // Where the centre projects on the segment, 0 at a and 1 at b. With a = (0,-1,0), b =
        // (0,1,0) and centre (0.8,0.5,0) it is 3 / 4 = 0.75, so nearest is (0,0.5,0); a centre at
        // y = 3 gives 2, clamped to the end b. A segment of no length would divide by zero, so it
        // takes a.
        const btScalar along =
            ab.length2() > SIMD_EPSILON ? (centre - a).dot(ab) / ab.length2() : btScalar(0);
        const btVector3 nearest = a + ab * btClamped(along, btScalar(0), btScalar(1));
        const btVector3 apart = centre - nearest;
        const btScalar length = apart.length();
        const btScalar rs = sphere->getRadius();
        const btScalar rc = capsule->getRadius();
        // Negative when they overlap: radii 0.5 and 0.25 give 0.05 at length 0.8 and -0.15 at
        // length 0.6.
        const btScalar distance = length - rs - rc;
        // A small gap still makes a contact. Past the limit no point is added, but the refresh
        // must run so that old points which have drifted apart are dropped.
        if (distance > _manifold->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold) {
            if (_ownManifold) result->refreshContactPoints();
            return;
        }
        // From the capsule towards the sphere; a centre on the segment itself takes any side.
        btVector3 outward(0, 1, 0);
        // Dividing by a length near zero would give a useless normal. The fallback is a direction
        // square to the segment, with half reused as room for the second vector btPlaneSpace1
        // writes; with no segment either, the y axis stays.
        if (length > SIMD_EPSILON)
            outward = apart / length;
        else if (ab.length2() > SIMD_EPSILON)
            btPlaneSpace1(ab.normalized(), outward, half);
        // Bullet wants the normal on the second object and the point on its surface.
        if (_swapped)
            result->addContactPoint(-outward, centre - outward * rs, distance);
        else
            result->addContactPoint(outward, nearest + outward * rc, distance);
        if (_ownManifold) result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        // A fraction of the whole motion: 1 reports no earlier impact.
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& out) override {
        if (_manifold && _ownManifold) out.push_back(_manifold);
    }

  private:
    btPersistentManifold* _manifold = nullptr;
    bool _ownManifold = false;
    bool _swapped = false;
};

struct SphereCapsuleCreate : btCollisionAlgorithmCreateFunc {
    explicit SphereCapsuleCreate(bool swapped) { m_swapped = swapped; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override {
        // The memory comes from the dispatcher because FreeAlgorithm hands it back there after
        // running the destructor.
        void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereCapsuleAlgorithm));
        return new (memory) SphereCapsuleAlgorithm(ci.m_manifold, ci, w0, w1, m_swapped);
    }
};

}  // namespace
}  // namespace mw::physics_detail

namespace mw {

// The dispatcher looks creators up by the two shape types in order, so each pairing is registered
// both ways round. It keeps only the pointers, hence the statics, which outlive every dispatcher
// and are shared between them.
void RegisterSphereContacts(btCollisionDispatcher& dispatcher) {
    using physics_detail::SphereCapsuleCreate;
    static SphereCapsuleCreate sphereFirst(false);
    static SphereCapsuleCreate capsuleFirst(true);
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &sphereFirst);
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &capsuleFirst);
    // Bullet's own sphere-box algorithm, which its default configuration leaves out.
    static btSphereBoxCollisionAlgorithm::CreateFunc sphereBox;
    static btSphereBoxCollisionAlgorithm::CreateFunc boxSphere;
    boxSphere.m_swapped = true;
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
}

namespace {
// The environment is read once, at first use; only exactly "0" turns the contacts off.
bool& SphereContactsSwitch() {
    static bool on = [] {
        const char* value = std::getenv("MW_SPHERE_CONTACTS");
        return !(value && std::string_view(value) == "0");
    }();
    return on;
}
}  // namespace

bool PhysicsWorld::SphereContacts() {
    return SphereContactsSwitch();
}
// FreshWorld reads the switch when it makes a dispatcher; one already made keeps its algorithms,
// even through ReuseWorld.
void PhysicsWorld::SetSphereContacts(bool on) {
    SphereContactsSwitch() = on;
}

}  // namespace mw
