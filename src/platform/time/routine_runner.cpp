/*
 * Runs the coroutine routines of components and recycles their frames. Start runs a routine to its
 * first suspension, and Stamp notes the frame and time its wait counts from. AfterFrame then asks
 * Ready about the live entries whose owner still exists and hands the due ones to Resume. A
 * finished or stopped entry is marked dead and Kill destroys its frame, but Compact removes it
 * from the list only while _busy is 0. Callbacks can therefore start and stop routines in the
 * middle of a pass without shifting the indices in use.
 */
#include "platform/time/routine_runner.h"

#include <array>
#include <exception>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/time/scheduler.h"

namespace mw {

namespace {
// Free frames by size class of 64 bytes up to 2 KiB; larger frames go to the heap each time.
constexpr std::size_t kFrameClass = 64;
constexpr std::size_t kFrameClasses = 32;
// With every class full, the lists hold 64 * 64 * (1 + 2 + ... + 32) = 2,162,688 bytes, which is
// the upper limit of what is kept.
constexpr std::size_t kKeptPerClass = 64;

// Fixed stacks: keeping a frame must not itself allocate.
struct FreeFrames {
    std::array<std::array<void*, kKeptPerClass>, kFrameClasses> lists{};
    std::array<std::size_t, kFrameClasses> counts{};
};

// One set of lists serves the whole process and has no lock, so frames must be made and freed on
// one thread.
FreeFrames& Frames() {
    // Never destroyed: a routine may end during the process's own teardown, after statics go.
    static auto* frames = new FreeFrames;  // NOLINT(cppcoreguidelines-owning-memory): lives until exit
    return *frames;
}

// Sizes 1 to 64 give class 1, 65 to 128 class 2 and 2048 class 32. A size of 2049 gives 33, which
// both operators below take as too large to keep.
std::size_t FrameClass(std::size_t size) {
    return (size + kFrameClass - 1) / kFrameClass;  // 1-based; 0 is never asked for
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = FrameClass(size);
    if (c > kFrameClasses) return ::operator new(size);
    FreeFrames& frames = Frames();
    std::size_t& count = frames.counts[c - 1];
    // Allocates the full class size rather than the size asked for, so that any later frame of the
    // class fits the block: a 100-byte frame gets 128 bytes.
    if (count == 0) return ::operator new(c* kFrameClass);
    return frames.lists[c - 1][--count];
}

// The size must be the one operator new was given, because it alone decides which list the frame
// returns to.
void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = FrameClass(size);
    if (c > kFrameClasses) {
        ::operator delete(frame);
        return;
    }
    FreeFrames& frames = Frames();
    std::size_t& count = frames.counts[c - 1];
    if (count >= kKeptPerClass) {
        ::operator delete(frame);
        return;
    }
    frames.lists[c - 1][count++] = frame;
}

// Rethrows the current exception only to read its message. Since nothing leaves this function,
// leaf.resume() returns normally and the bookkeeping after it in Resume still runs.
void Routine::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine : stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine : stopped by an exception");
    }
}

namespace {
// Parents wait for their child, so the deepest routine is the one to stamp, test and resume. Kill
// works on the root instead.
Routine::CoroutineHandle Innermost(Routine::CoroutineHandle h) {
    while (h.promise().child) h = h.promise().child;
    return h;
}
}  // namespace

RoutineRunner::RoutineRunner(Engine& engine) : _engine(engine) {}

RoutineRunner::~RoutineRunner() {
    for (Entry& e : _entries)
        if (e.root) e.root.destroy();
}

RoutineId RoutineRunner::Start(Component& owner, Routine routine) {
    if (!routine.Valid() || owner.IsBeingDestroyed()) return {};
    Entry e;
    e.owner = owner.GetHandle();
    e.id = RoutineId{_nextId++};
    e.root = routine.Release();
    // A routine that finishes in its first run is killed and may be compacted away inside Resume.
    // The caller still gets its id, for which IsRunning answers false.
    const RoutineId id = e.id;
    _entries.push_back(e);
    Resume(_entries.size() - 1, _entries.back().root);
    return id;
}

void RoutineRunner::Resume(std::size_t i, Routine::CoroutineHandle leaf) {
    auto& p = leaf.promise();
    // Clears the old wait before resuming; done afterwards, this would wipe out what the routine
    // set for its next wait. With stamped false, Stamp takes fresh start times.
    p.wait = detail::RoutineWait::NextFrame;
    p.stamped = false;
    p.predicate = nullptr;
    _entries[i].resuming = true;
    // While this is above 0, nested Start and Stop calls remove no entries, so i still names this
    // entry after resume() returns.
    ++_busy;
    leaf.resume();
    --_busy;
    // Re-index: the routine may have started others, which grows the vector.
    Entry& e = _entries[i];
    e.resuming = false;
    if (!e.live || e.root.done()) {
        Kill(e);
    } else {
        Stamp(e.root);
    }
    if (_busy == 0) Compact();
}

void RoutineRunner::Stamp(Routine::CoroutineHandle root) {
    auto& p = Innermost(root).promise();
    if (p.stamped) return;
    const Clocks& c = _engine.GetClocks();
    p.waitFrame = c.frameCount;
    if (p.wait == detail::RoutineWait::GameTime) p.waitUntil = c.now + p.seconds;
    if (p.wait == detail::RoutineWait::RealTime) p.waitUntil = c.unscaledNow + p.seconds;
    p.stamped = true;
}

bool RoutineRunner::Ready(const Routine::promise_type& p) const {
    const Clocks& c = _engine.GetClocks();
    // Holds every wait, even one of 0 seconds, until a later frame: stamped in frame 10, it is
    // ready in frame 11 at the earliest.
    if (c.frameCount <= p.waitFrame) return false;
    switch (p.wait) {
        case detail::RoutineWait::NextFrame:
            return true;
        case detail::RoutineWait::GameTime:
            return c.now + kDueTolerance >= p.waitUntil;
        case detail::RoutineWait::RealTime:
            return c.unscaledNow + kDueTolerance >= p.waitUntil;
        case detail::RoutineWait::Until:
            // An empty predicate counts as fulfilled.
            return !p.predicate || p.predicate();
        case detail::RoutineWait::Child:
            return false;
    }
    return false;
}

void RoutineRunner::Stop(const Component& owner, RoutineId id) {
    if (!id) return;
    const Handle h = owner.GetHandle();
    for (Entry& e : _entries) {
        if (e.live && e.id == id && e.owner == h) {
            // A coroutine must not be destroyed while it is running, so an entry in use is only
            // marked here. Resume or AfterFrame kills it once control is back with them.
            e.live = false;
            if (!e.resuming) Kill(e);
        }
    }
    if (_busy == 0) Compact();
}

void RoutineRunner::StopAll(const Component& owner) {
    const Handle h = owner.GetHandle();
    for (Entry& e : _entries) {
        if (e.owner == h && e.live) {
            e.live = false;
            if (!e.resuming) Kill(e);
        }
    }
    if (_busy == 0) Compact();
}

bool RoutineRunner::IsRunning(RoutineId id) const {
    for (const Entry& e : _entries)
        if (e.live && e.id == id) return true;
    return false;
}

std::size_t RoutineRunner::RunningCount() const {
    std::size_t n = 0;
    for (const Entry& e : _entries) n += e.live;
    return n;
}

void RoutineRunner::AfterFrame() {
    ++_busy;
    // Routines started during the pass lie beyond this count. They have already had their first
    // run in Start and are first tested in the next pass.
    const std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = _entries[i];
        if (!e.live) continue;
        auto* owner = dynamic_cast<Component*>(HandleTable::Resolve(e.owner));
        if (!owner || owner->IsBeingDestroyed()) {
            Kill(e);
            continue;
        }
        Routine::CoroutineHandle leaf = Innermost(e.root);
        // A predicate may stop routines (its own too) or start new ones: keep the frame alive while it
        // runs, and look the entry up again afterwards.
        e.resuming = true;
        const bool ready = Ready(leaf.promise());
        Entry& after = _entries[i];
        after.resuming = false;
        if (!after.live) {
            Kill(after);
            continue;
        }
        if (ready) Resume(i, leaf);
    }
    if (--_busy == 0) Compact();
}

void RoutineRunner::ComponentDestroyed(Component& component) {
    StopAll(component);
}

void RoutineRunner::Kill(Entry& e) {
    e.live = false;
    if (e.root) {
        // The handle is emptied before the frame is destroyed, so a second Kill, even one caused
        // by a destructor in that frame, finds nothing to destroy.
        Routine::CoroutineHandle root = std::exchange(e.root, {});
        root.destroy();
    }
}

void RoutineRunner::Compact() {
    // The remaining entries keep their order, so routines go on being resumed in the order they
    // were started.
    std::erase_if(_entries, [](const Entry& e) { return !e.live && !e.resuming; });
}

}  // namespace mw
