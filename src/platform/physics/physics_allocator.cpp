#include "platform/physics/physics_allocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace mw::physics_detail {

namespace {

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
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char* b = raw + kHeader + i * block;
        *reinterpret_cast<std::size_t*>(b) = cls;
        auto* f = reinterpret_cast<FreeBlock*>(b + kHeader);
        f->next = p.free[cls - 1];
        p.free[cls - 1] = f;
    }
}

void* Allocate(std::size_t size) {
    Pools& p = State();
    ++p.stats.inUse;
    const std::size_t cls = ClassOf(size == 0 ? 1 : size);
    if (cls > kClasses) {
        ++p.stats.largeInUse;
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

// Before main: no Bullet object may be made with one allocator and freed with the other.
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

}  // namespace mw::physics_detail
