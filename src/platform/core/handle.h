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
        return (std::size_t(h.generation) << 32) ^ h.index;
    }
};
