#pragma once
// Scheduler: the named scheduled calls of components (Component::Invoke, InvokeRepeating,
// CancelInvoke, IsInvoking forward here). Calls run on the game clock, in AfterFrame, before timed
// routines and tweens.
//
// Contract:
// - Delays and periods are game seconds; a negative or non-finite delay counts as 0.
// - A call is due once the game clock reaches its time. Due calls run in due-time order (ties in
//   the order they were scheduled). A call scheduled while the scheduler is running waits for the
//   next frame; Invoke with delay 0 from OnFrame runs in the same frame.
// - InvokeRepeating with delay 0 makes its first call at once, inside InvokeRepeating. When a frame is
//   longer than the period, the missed calls are made in that frame (at most kMaxCallsPerFrame).
//   A period of 0 or less is refused with a warning and made "once per frame".
// - The owner being disabled or its object inactive does not hold calls back (as engines do); they
//   stop for good when the owner is destroyed (from the moment Destroy is called).
// - With a time scale of 0 the game clock stands still, so only calls already due run.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine_module.h"
#include "platform/core/handle.h"

namespace mw {

class Engine;

// Clock readings within this many seconds of a due time count as due: the clocks add up float frame
// times, so "30 frames of 1/60 s" may land a hair short of 0.5 s.
inline constexpr double kDueTolerance = 1e-5;

class Scheduler : public EngineModule {
  public:
    static constexpr int kOrder = 100;
    static constexpr int kMaxCallsPerFrame = 10000;

    explicit Scheduler(Engine& engine);
    ~Scheduler() override;
    int Order() const override { return kOrder; }

    void Schedule(Component& owner, std::string_view name, float delay, std::function<void()> fn);
    void ScheduleRepeating(Component& owner, std::string_view name, float delay, float period,
                           std::function<void()> fn);
    // Cancels every pending call of `owner` with that name (or all of them).
    void Cancel(const Component& owner, std::string_view name);
    void CancelAll(const Component& owner);
    bool IsScheduled(const Component& owner, std::string_view name) const;
    // Pending calls of every component (tests, tools).
    std::size_t PendingCount() const;

    void AfterFrame() override;
    void ComponentDestroyed(Component& component) override;

  private:
    struct Entry {
        Handle owner;
        std::string name;
        double due = 0;
        float period = 0;
        bool repeating = false;
        bool everyFrame = false;
        bool live = true;
        std::uint64_t seq = 0;
        std::uint64_t lastFrame = 0;
        std::function<void()> fn;
    };

    Entry& Add(Component& owner, std::string_view name, double due, std::function<void()> fn);
    void Compact();

    Engine& _engine;
    // unique_ptr keeps an entry (and the function being called) in place while callbacks add more.
    std::vector<std::unique_ptr<Entry>> _entries;
    // Entries done with, kept for the next calls so that a steady game's calls allocate nothing.
    std::vector<std::unique_ptr<Entry>> _spare;
    std::uint64_t _nextSeq = 1;
    int _busy = 0;  // calls in progress: entries are only marked dead, never erased, meanwhile
};

}  // namespace mw
