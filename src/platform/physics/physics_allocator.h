#pragma once
// Bullet's memory (tree nodes, pairs, manifolds, bodies, shapes) comes from size-class free lists
// instead of the heap, so steady play, which makes and drops broadphase nodes and contact manifolds
// every step, allocates nothing once the lists have grown to the game's peak. Installed through
// Bullet's btAlignedAllocSetCustom before the first Bullet object exists (at start-up, and again
// harmlessly by every world). Main thread only, like the rest of the physics.
#include <cstddef>

namespace mw::physics_detail {

void UsePooledBulletAllocator();

struct BulletPoolStats {
    std::size_t chunks = 0;      // blocks taken from the heap so far
    std::size_t inUse = 0;       // allocations handed out and not yet freed
    std::size_t largeInUse = 0;  // of those, past the largest size class (straight from the heap)
};
BulletPoolStats BulletPool();

}  // namespace mw::physics_detail
