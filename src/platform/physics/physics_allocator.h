#pragma once
// Bullet's memory (tree nodes, pairs, manifolds, bodies, shapes) comes from size-class free lists
// instead of the heap, so steady play, which makes and drops broadphase nodes and contact manifolds
// every step, allocates nothing once the lists have grown to the game's peak. Installed through
// Bullet's btAlignedAllocSetCustom before the first Bullet object exists (at start-up, and again
// harmlessly by every world). AddressSanitizer builds keep the heap for everything but the tree
// nodes of a world's arena (below), so the sanitizer still sees Bullet's memory. Main thread only,
// like the rest of the physics.
#include <cstddef>

namespace mw::physics_detail {

void UsePooledBulletAllocator();

struct BulletPoolStats {
    std::size_t chunks = 0;      // blocks taken from the heap so far
    std::size_t inUse = 0;       // allocations handed out and not yet freed
    std::size_t largeInUse = 0;  // of those, past the largest size class (straight from the heap)
    std::size_t heapTaken = 0;   // heap allocations made so far: chunks and the large ones
};
BulletPoolStats BulletPool();

// The broadphase tree's nodes of one world. Bullet's tree rebalances by comparing node addresses,
// so the order in which a world meets its pairs (and so its contacts and every pose) follows where
// its nodes were placed in memory. Taken from a shared pool, that placement depends on whatever
// ran before; taken from here, it depends only on the nodes this arena handed out since its last
// Reset, so a world emptied and reset steps as a new one in a new process would.
class NodeArena {
  public:
    NodeArena();
    ~NodeArena();
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;

    // While one is alive, the tree nodes Bullet makes come from `arena` (scopes nest).
    class Scope {
      public:
        explicit Scope(NodeArena& arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        NodeArena* _previous;
    };

    // With no node out, lays the next nodes out as a new arena would (growing first if the last
    // scene needed more than it held) and returns true; otherwise changes nothing.
    bool Reset();
    std::size_t InUse() const { return _inUse; }
    // Nodes asked for when the arena was full, since the last Reset; they came from the pool.
    std::size_t Overflowed() const { return _overflowed; }

    // For the allocator.
    void* Take();
    bool Owns(const void* p) const;
    void Give(void* p);
    NodeArena* nextLive = nullptr;

  private:
    void Reserve(std::size_t capacity);

    unsigned char* _base = nullptr;
    std::size_t _capacity = 0;  // nodes
    std::size_t _next = 0;      // nodes never handed out start here
    void* _free = nullptr;
    std::size_t _inUse = 0;
    std::size_t _overflowed = 0;
};

}  // namespace mw::physics_detail
