#pragma once
// ServiceScheduler: the main-thread queue through which every simulated outside service answers.
// Work posted during frame N runs at the earliest in the services' pump of frame N + 1, and not
// before `delay` seconds of the unscaled clock have passed, so no answer ever arrives inside the
// call that asked for it. Work due at the same time runs in posting order. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/game_time.h"

namespace mw {

using ServiceTaskId = std::uint64_t;

class ServiceScheduler {
  public:
    // `clocks` must outlive the scheduler (the engine's clocks, or a test's).
    explicit ServiceScheduler(const Clocks& clocks) : _clocks(&clocks) {}

    // Runs `fn` on a later frame once `delay` unscaled seconds have passed (negative counts as 0).
    // `owner` tags the task so that a provider can drop all of its tasks when it goes away.
    ServiceTaskId Post(double delay, std::function<void()> fn, const void* owner = nullptr);
    // A task that has not run yet is dropped; anything else is ignored.
    void Cancel(ServiceTaskId id);
    // Drops every task posted with this owner that has not run yet.
    void CancelOwner(const void* owner);
    bool IsPending(ServiceTaskId id) const;

    // Runs every due task, in due-time then posting order. Tasks posted while pumping wait for the
    // next frame. Called by the services module once a frame (AfterFrame).
    void Pump();

    double Now() const { return _clocks->unscaledNow; }
    std::uint64_t Frame() const { return _clocks->frameCount; }
    std::size_t PendingCount() const { return _tasks.size(); }

  private:
    struct Task {
        ServiceTaskId id;
        double dueAt;
        std::uint64_t postedFrame;
        const void* owner;
        std::function<void()> fn;
    };
    const Clocks* _clocks;
    std::vector<Task> _tasks;  // kept sorted by (dueAt, id)
    std::vector<Task> _batch;  // the tasks being run by Pump; reused between frames
    std::vector<ServiceTaskId> _cancelledInBatch;
    bool _pumping = false;
    ServiceTaskId _nextId = 0;
};

}  // namespace mw
