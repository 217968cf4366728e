#include "platform/physics/physics_allocator.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define MW_PHYSICS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MW_PHYSICS_ASAN 1
#endif
#endif
#ifdef MW_PHYSICS_ASAN
#include <sanitizer/asan_interface.h>
#define MW_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define MW_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define MW_POISON(p, n) ((void)(p), (void)(n))
#define MW_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace mw::physics_detail {

namespace {

#ifdef MW_PHYSICS_ASAN
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// What a tree node costs through btAlignedAlloc: Bullet's aligning wrapper asks our function for
// room to align the node to 16 and to keep the pointer it frees by.
constexpr std::size_t kNodeRequest = sizeof(btDbvtNode) + sizeof(void*) + 15;
constexpr std::size_t kNodeBlock = (kNodeRequest + 15) / 16 * 16;
constexpr std::size_t kFirstNodeCapacity = 8192;  // the busiest level uses a few hundred

NodeArena* gCurrentArena = nullptr;
NodeArena* gLiveArenas = nullptr;

NodeArena* ArenaOwning(const void* p) {
    for (NodeArena* a = gLiveArenas; a; a = a->nextLive)
        if (a->Owns(p)) return a;
    return nullptr;
}

// Every block starts with a header naming its class, so the free (which Bullet calls without a
// size) knows where the block goes back. 16 bytes keep the payload as aligned as malloc's.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 64;  // payloads up to 1 KiB; larger ones are rare (arrays)
constexpr std::size_t kLarge = kClasses;
constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct Pools {
    std::array<FreeBlock*, kClasses> free{};
    // Chunks are never returned; they stay reachable from here, so leak checkers see no leak.
    struct Chunk {
        Chunk* next;
    };
    Chunk* chunks = nullptr;
    BulletPoolStats stats;
};

Pools& State() {
    static Pools pools;
    return pools;
}

std::size_t ClassOf(std::size_t size) {
    return (size + kGranule - 1) / kGranule;  // 1-based: class k holds k granules
}

void Refill(Pools& p, std::size_t cls) {
    const std::size_t block = kHeader + cls * kGranule;
    const std::size_t count = std::max<std::size_t>(1, (kChunkBytes - kHeader) / block);
    auto* raw = static_cast<unsigned char*>(std::malloc(kHeader + count * block));
    if (!raw) throw std::bad_alloc();
    auto* chunk = reinterpret_cast<Pools::Chunk*>(raw);
    chunk->next = p.chunks;
    p.chunks = chunk;
    ++p.stats.chunks;
    ++p.stats.heapTaken;
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char* b = raw + kHeader + i * block;
        *reinterpret_cast<std::size_t*>(b) = cls;
        auto* f = reinterpret_cast<FreeBlock*>(b + kHeader);
        f->next = p.free[cls - 1];
        p.free[cls - 1] = f;
    }
}

void* Allocate(std::size_t size) {
    if (size == kNodeRequest && gCurrentArena)
        if (void* node = gCurrentArena->Take()) return node;
    if (kAddressSanitizer) return std::malloc(size);
    Pools& p = State();
    ++p.stats.inUse;
    const std::size_t cls = ClassOf(size == 0 ? 1 : size);
    if (cls > kClasses) {
        ++p.stats.largeInUse;
        ++p.stats.heapTaken;
        auto* raw = static_cast<unsigned char*>(std::malloc(kHeader + size));
        if (!raw) throw std::bad_alloc();
        *reinterpret_cast<std::size_t*>(raw) = kLarge + 1;
        return raw + kHeader;
    }
    if (!p.free[cls - 1]) Refill(p, cls);
    FreeBlock* f = p.free[cls - 1];
    p.free[cls - 1] = f->next;
    return f;
}

void Free(void* ptr) {
    if (!ptr) return;
    if (gLiveArenas)
        if (NodeArena* a = ArenaOwning(ptr)) {
            a->Give(ptr);
            return;
        }
    if (kAddressSanitizer) {
        std::free(ptr);
        return;
    }
    Pools& p = State();
    --p.stats.inUse;
    unsigned char* header = static_cast<unsigned char*>(ptr) - kHeader;
    const std::size_t cls = *reinterpret_cast<std::size_t*>(header);
    if (cls > kClasses) {
        --p.stats.largeInUse;
        std::free(header);
        return;
    }
    auto* f = static_cast<FreeBlock*>(ptr);
    f->next = p.free[cls - 1];
    p.free[cls - 1] = f;
}

// Before main: no Bullet object may be made with one allocator and freed with the other. Sanitised
// builds pass all but arena nodes to the heap, so the sanitizer still catches a body or shape used
// after it was freed; the release build (the level checker's run, the benchmarks) uses the pools.
const bool kInstalled = [] {
    btAlignedAllocSetCustom(&Allocate, &Free);
    return true;
}();

}  // namespace

void UsePooledBulletAllocator() {
    (void)kInstalled;
}

BulletPoolStats BulletPool() {
    return State().stats;
}

// ------------------------------------------------------------------------------------ node arena

NodeArena::NodeArena() {
    Reserve(kFirstNodeCapacity);
    nextLive = gLiveArenas;
    gLiveArenas = this;
}

NodeArena::~NodeArena() {
    if (gCurrentArena == this) gCurrentArena = nullptr;
    for (NodeArena** a = &gLiveArenas; *a; a = &(*a)->nextLive)
        if (*a == this) {
            *a = nextLive;
            break;
        }
    // A node still out would be freed into memory that is gone: keep the region for it instead.
    if (_inUse > 0) return;
    MW_UNPOISON(_base, _capacity * kNodeBlock);
    std::free(_base);
}

void NodeArena::Reserve(std::size_t capacity) {
    // Untouched pages of a large block cost no memory; only the nodes handed out do.
    _base = static_cast<unsigned char*>(std::malloc(capacity * kNodeBlock));
    if (!_base) throw std::bad_alloc();
    _capacity = capacity;
    _next = 0;
    _free = nullptr;
    _overflowed = 0;
    MW_POISON(_base, _capacity * kNodeBlock);
}

bool NodeArena::Reset() {
    if (_inUse > 0) return false;
    if (_overflowed > 0) {
        const std::size_t grown = std::max(_capacity * 2, _capacity + _overflowed * 2);
        MW_UNPOISON(_base, _capacity * kNodeBlock);
        std::free(_base);
        Reserve(grown);
        return true;
    }
    MW_POISON(_base, _capacity * kNodeBlock);
    _next = 0;
    _free = nullptr;
    return true;
}

void* NodeArena::Take() {
    void* p = _free;
    if (p) {
        MW_UNPOISON(p, kNodeBlock);
        _free = *static_cast<void**>(p);
    } else if (_next < _capacity) {
        p = _base + _next++ * kNodeBlock;
        MW_UNPOISON(p, kNodeBlock);
    } else {
        ++_overflowed;
        return nullptr;
    }
    ++_inUse;
    return p;
}

bool NodeArena::Owns(const void* p) const {
    const auto* b = static_cast<const unsigned char*>(p);
    return b >= _base && b < _base + _capacity * kNodeBlock;
}

void NodeArena::Give(void* p) {
    *static_cast<void**>(p) = _free;
    _free = p;
    --_inUse;
    MW_POISON(static_cast<unsigned char*>(p) + sizeof(void*), kNodeBlock - sizeof(void*));
}

NodeArena::Scope::Scope(NodeArena& arena) : _previous(gCurrentArena) {
    gCurrentArena = &arena;
}

NodeArena::Scope::~Scope() {
    gCurrentArena = _previous;
}

}  // namespace mw::physics_detail
