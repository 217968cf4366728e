/*
 * Keeps the named calls of components and makes them when the game clock reaches their due time.
 * Schedule and ScheduleRepeating fill an entry through Add; AfterFrame repeatedly picks the
 * earliest due entry, checks its owner and calls it. Cancelling only clears the live flag, and
 * Compact later takes dead entries out and saves some for Add to reuse. Compact waits until _busy
 * is 0, so an entry outlasts its own call even when that call cancels it.
 */
#include "platform/time/scheduler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace mw {
namespace {

// Infinity and NaN become 0 with a warning, a negative delay becomes 0 silently. A NaN must not
// get into a due time, where every ordering comparison with it is false and the call order would
// break down.
float SanitiseDelay(float delay, std::string_view name) {
    if (!std::isfinite(delay)) {
        Log::Warning("Scheduler : delay of \"" + std::string(name) + "\" is not a number; using 0");
        return 0;
    }
    return std::max(0.0f, delay);
}

}  // namespace

Scheduler::Scheduler(Engine& engine) : _engine(engine) {}
Scheduler::~Scheduler() = default;

Scheduler::Entry& Scheduler::Add(Component& owner, std::string_view name, double due,
                                 std::function<void()> fn) {
    std::unique_ptr<Entry> e;
    if (_spare.empty()) {
        e = std::make_unique<Entry>();
    } else {
        // The reset below matters most for live, which is false in a spare entry. The old name is
        // moved through it so that assign can reuse its buffer.
        e = std::move(_spare.back());
        _spare.pop_back();
        *e = Entry{e->owner, std::move(e->name)};
    }
    e->owner = owner.GetHandle();
    e->name.assign(name);
    e->due = due;
    e->seq = _nextSeq++;
    e->fn = std::move(fn);
    _entries.push_back(std::move(e));
    return *_entries.back();
}

void Scheduler::Schedule(Component& owner, std::string_view name, float delay, std::function<void()> fn) {
    if (!fn) return;
    if (owner.IsBeingDestroyed()) return;
    Add(owner, name, _engine.GetClocks().now + SanitiseDelay(delay, name), std::move(fn));
}

void Scheduler::ScheduleRepeating(Component& owner, std::string_view name, float delay, float period,
                                  std::function<void()> fn) {
    if (!fn) return;
    if (owner.IsBeingDestroyed()) return;
    delay = SanitiseDelay(delay, name);
    bool everyFrame = false;
    if (!std::isfinite(period) || period <= 0) {
        Log::Warning("Scheduler : repeating call \"" + std::string(name) +
                     "\" needs a period above 0; it will run once a frame");
        period = 0;
        everyFrame = true;
    }
    const double now = _engine.GetClocks().now;
    Entry& e = Add(owner, name, now + delay, std::move(fn));
    e.repeating = true;
    e.period = period;
    e.everyFrame = everyFrame;
    if (delay > 0) return;

    // First call at once. The entry lives in its own allocation, so the call may schedule or cancel
    // freely; it may also cancel this very entry.
    e.due = now + period;
    // Marks this frame as served, so that AfterFrame does not make an every-frame call a second
    // time in the same frame.
    e.lastFrame = _engine.GetClocks().frameCount;
    ++_busy;
    e.fn();
    if (--_busy == 0) Compact();
}

void Scheduler::Cancel(const Component& owner, std::string_view name) {
    const Handle h = owner.GetHandle();
    for (auto& e : _entries)
        if (e->live && e->owner == h && e->name == name) e->live = false;
    if (_busy == 0) Compact();
}

void Scheduler::CancelAll(const Component& owner) {
    const Handle h = owner.GetHandle();
    for (auto& e : _entries)
        if (e->owner == h) e->live = false;
    if (_busy == 0) Compact();
}

bool Scheduler::IsScheduled(const Component& owner, std::string_view name) const {
    const Handle h = owner.GetHandle();
    for (auto& e : _entries)
        if (e->live && e->owner == h && e->name == name) return true;
    return false;
}

std::size_t Scheduler::PendingCount() const {
    std::size_t n = 0;
    for (auto& e : _entries) n += e->live;
    return n;
}

void Scheduler::AfterFrame() {
    if (_entries.empty()) return;
    const Clocks& clocks = _engine.GetClocks();
    const double now = clocks.now + kDueTolerance;
    const std::uint64_t frame = clocks.frameCount;
    // Entries scheduled by the calls below carry a later sequence number and wait for the next frame.
    const std::uint64_t seqLimit = _nextSeq;
    ++_busy;
    // Searches afresh each turn, because the previous call may have added, cancelled or re-dated
    // entries. Entries still due when the limit is reached stay in the list for the next frame.
    // Dropping an entry without an owner uses up a turn too.
    for (int calls = 0; calls < kMaxCallsPerFrame; ++calls) {
        Entry* next = nullptr;
        for (auto& e : _entries) {
            if (!e->live || e->seq >= seqLimit || e->due > now) continue;
            if (e->everyFrame && e->lastFrame == frame) continue;
            if (!next || e->due < next->due || (e->due == next->due && e->seq < next->seq)) next = e.get();
        }
        if (!next) break;
        Object* o = HandleTable::Resolve(next->owner);
        auto* owner = dynamic_cast<Component*>(o);
        if (!owner || owner->IsBeingDestroyed()) {
            next->live = false;
            continue;
        }
        if (next->repeating) {
            next->lastFrame = frame;
            // Moves the due time on before the call, counting from the old due time so that a late
            // frame does not shift the rhythm. With due 1.0, period 0.25 and the clock at 1.6, the
            // loop makes the calls for 1.0, 1.25 and 1.5 and leaves 1.75. An every-frame entry
            // takes the current time instead, and lastFrame keeps it from being picked again in
            // this frame.
            next->due = next->everyFrame ? clocks.now : next->due + next->period;
            next->fn();
        } else {
            // Dead before it runs, so IsScheduled no longer counts this entry inside its own call.
            // Moving the function out lets its captures go at the end of this block.
            next->live = false;
            auto fn = std::move(next->fn);
            fn();
        }
    }
    if (--_busy == 0) Compact();
}

void Scheduler::ComponentDestroyed(Component& component) {
    CancelAll(component);
}

void Scheduler::Compact() {
    constexpr std::size_t kMaxSpare = 256;
    // Live entries slide down over dead ones in their old order: of A, dead B and C, C moves to
    // slot 1 and kept ends at 2. When _spare is full, a dead entry stays in its slot until a live
    // one overwrites it or resize cuts it off, and either frees it.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        std::unique_ptr<Entry>& e = _entries[i];
        if (e->live) {
            if (kept != i) _entries[kept] = std::move(e);
            ++kept;
        } else if (_spare.size() < kMaxSpare) {
            // What the call held (its captures) goes now, as it did when the entry was freed.
            e->fn = nullptr;
            _spare.push_back(std::move(e));
        }
    }
    _entries.resize(kept);
}

}  // namespace mw
