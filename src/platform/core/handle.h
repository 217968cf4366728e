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
    // The live object behind `handle`, or nullptr when it was released or never existed. Inline: every
    // Ref resolves through it, physics events several times a pair a step.
    static Object* Resolve(Handle handle) {
        if (handle.index == 0 || handle.index >= s_count) return nullptr;
        const Slot& s = s_slots[handle.index];
        return s.generation == handle.generation ? s.object : nullptr;
    }

    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };

  private:
    // The table's slots as Issue last left them (it moves them when it grows). Plain values, set up
    // before any dynamic initialisation and never torn down: objects held by statics may be
    // released at exit.
    static inline const Slot* s_slots = nullptr;
    static inline std::uint32_t s_count = 0;
};

}  // namespace mw

template <>
struct std::hash<mw::Handle> {
    std::size_t operator()(const mw::Handle& h) const noexcept {
        // Shifted as 64 bits: a 32-bit size_t (the browser's) would lose the generation to the shift.
        return static_cast<std::size_t>((static_cast<std::uint64_t>(h.generation) << 32) ^ h.index);
    }
};
