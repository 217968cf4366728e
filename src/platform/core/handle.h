#pragma once
// Generational ids for engine objects: an index into a process-wide slot table plus the slot's
// generation when the id was issued. A freed slot bumps its generation, so stale ids resolve to nothing.
#include <cstdint>
#include <functional>

namespace mw {

class Object;

struct Handle {
    std::uint32_t index = 0;  // 0 is "no object"
    std::uint32_t generation = 0;

    explicit operator bool() const { return index != 0; }
    friend bool operator==(const Handle&, const Handle&) = default;
};

class HandleTable {
  public:
    static Handle Issue(Object* object);
    static void Release(Handle handle);
    // The live object behind `handle`, or nullptr when it was released or never existed.
    static Object* Resolve(Handle handle);
};

}  // namespace mw

template <>
struct std::hash<mw::Handle> {
    std::size_t operator()(const mw::Handle& h) const noexcept {
        // Shifted as 64 bits: a 32-bit size_t (the browser's) would lose the generation to the shift.
        return static_cast<std::size_t>((static_cast<std::uint64_t>(h.generation) << 32) ^ h.index);
    }
};
