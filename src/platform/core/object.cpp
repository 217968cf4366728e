/*
 * Gives every Object a handle made of a slot index and a generation, kept in one process-wide
 * table. Construction takes a slot and destruction frees it; freeing raises the generation, so
 * older handles to that slot stop matching when it is reused.
 */
#include "platform/core/object.h"

#include <vector>

namespace mw {
namespace {

using Slot = HandleTable::Slot;

struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 is "none"
    std::vector<std::uint32_t> free;
};

Table& GetTable() {
    // Never freed, like the view of it that Resolve reads.
    static Table& table = *new Table;  // NOLINT(cppcoreguidelines-owning-memory): lives to the process's end
    return table;
}

}  // namespace

Handle HandleTable::Issue(Object* object) {
    Table& t = GetTable();
    std::uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back({});
        // push_back may move the slots, so the view must follow at once.
        s_slots = t.slots.data();
        s_count = static_cast<std::uint32_t>(t.slots.size());
    }
    t.slots[index].object = object;
    return {index, t.slots[index].generation};
}

void HandleTable::Release(Handle handle) {
    Table& t = GetTable();
    if (handle.index == 0 || handle.index >= t.slots.size()) return;
    Slot& s = t.slots[handle.index];
    // A stale handle stops here, so releasing one twice can't put its index on the free list
    // twice.
    if (s.generation != handle.generation) return;
    s.object = nullptr;
    ++s.generation;
    t.free.push_back(handle.index);
}

Object::Object() : _handle(HandleTable::Issue(this)) {}
Object::~Object() {
    HandleTable::Release(_handle);
}

void Object::RenewHandle() {
    // The freed slot is taken straight back: {5, 3} becomes {5, 4}.
    HandleTable::Release(_handle);
    _handle = HandleTable::Issue(this);
}

}  // namespace mw
