#pragma once
// The direct sphere contacts (PhysicsWorld::SetSphereContacts) for a Bullet dispatcher of one's own:
// the physics benchmark's plain Bullet world registers them, so that it compares the engine with
// Bullet on the same contact algorithms. Needs Bullet's headers only where it is called.
class btCollisionDispatcher;

namespace mw {

// Sphere-capsule pairs in closed form and sphere-box pairs by Bullet's own sphere-box algorithm.
void RegisterSphereContacts(btCollisionDispatcher& dispatcher);

}  // namespace mw
