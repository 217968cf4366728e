#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   Routine MarbleSpawner::Blink() {
//       co_await Wait(0.5f);                       // game clock
//       co_await WaitRealtime(0.3f);               // unscaled clock
//       co_await NextFrame();
//       co_await WaitUntil([this] { return _ready; });
//       co_await Countdown(3);                     // another Routine, run nested; resumes when it ends
//   }
//   RoutineId id = StartRoutine(Blink());
//
// Contract:
// - A Routine does nothing until it is started; StartRoutine runs it at once up to its first co_await.
// - Suspended routines are resumed in AfterFrame (after scheduled calls, before tweens), in start order.
//   A routine is never resumed in the frame it suspended in: Wait(0) and NextFrame() both mean the next
//   frame; Wait(s) resumes on the first frame whose game clock is s seconds past the suspension.
// - WaitUntil checks its predicate when awaited (true: no suspension) and then once a frame.
// - A routine ends when it returns, when stopped, or when its component is destroyed (from the moment
//   Destroy is called; its frame is destroyed without resuming). Disabling the component or
//   deactivating its object does not pause it.
// - An exception escaping a routine is logged as one error line and ends that routine.
// - Awaiting anything but these (or a Routine) inside a Routine means "next frame".
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/component.h"

namespace mw {

namespace detail {
enum class RoutineWait : std::uint8_t { NextFrame, GameTime, RealTime, Until, Child };
}

class Routine {
  public:
    struct promise_type;
    using CoroutineHandle = std::coroutine_handle<promise_type>;

    struct promise_type {
        Routine get_return_object() noexcept { return Routine(CoroutineHandle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct ToParent {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(CoroutineHandle self) noexcept {
                    CoroutineHandle parent = self.promise().parent;
                    if (parent) return parent;
                    return std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return ToParent{};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
        // Frames come from a free list by size (main thread), so that routines started again and
        // again in play (a credit after each coin, a flight) allocate nothing once warm.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
        ~promise_type() {
            if (child) child.destroy();
        }

        // What this frame waits for; reset to NextFrame before each resume, set by the awaiters,
        // read and stamped by the RoutineRunner.
        detail::RoutineWait wait = detail::RoutineWait::NextFrame;
        bool stamped = false;         // waitFrame/waitUntil filled in by the runner
        double seconds = 0;           // requested by Wait/WaitRealtime
        double waitUntil = 0;         // absolute clock time
        std::uint64_t waitFrame = 0;  // frame the routine suspended in
        std::function<bool()> predicate;
        CoroutineHandle child;   // owned: the nested routine being awaited
        CoroutineHandle parent;  // not owned: who awaits this one
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(_handle); }
    // Gives up ownership of the coroutine frame (the runner takes it).
    CoroutineHandle Release() { return std::exchange(_handle, {}); }

    // co_await on a Routine inside a Routine: the awaited one starts at once, and the awaiting one
    // resumes right after it ends (in the same frame).
    auto operator co_await() && noexcept {
        struct Awaiter {
            CoroutineHandle child;
            CoroutineHandle self = {};
            bool await_ready() const noexcept { return !child; }
            std::coroutine_handle<> await_suspend(CoroutineHandle awaiting) noexcept {
                self = awaiting;
                self.promise().wait = detail::RoutineWait::Child;
                self.promise().stamped = true;
                self.promise().child = child;
                child.promise().parent = self;
                return child;
            }
            void await_resume() noexcept {
                // The child sits at its final suspension point; its frame goes now.
                if (self)
                    if (CoroutineHandle done = std::exchange(self.promise().child, {})) done.destroy();
            }
        };
        return Awaiter{Release()};
    }

  private:
    explicit Routine(CoroutineHandle h) : _handle(h) {}
    void Reset() {
        if (_handle) _handle.destroy();
        _handle = {};
    }
    CoroutineHandle _handle;
};

namespace detail {
struct TimeAwaiter {
    RoutineWait kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::CoroutineHandle h) const noexcept {
        auto& p = h.promise();
        p.wait = kind;
        p.seconds = seconds;
        p.stamped = false;
    }
    void await_resume() const noexcept {}
};
struct UntilAwaiter {
    std::function<bool()> predicate;
    bool await_ready() { return !predicate || predicate(); }
    void await_suspend(Routine::CoroutineHandle h) {
        auto& p = h.promise();
        p.wait = RoutineWait::Until;
        p.predicate = std::move(predicate);
        p.stamped = false;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Game-clock seconds (scaled by the time scale).
inline detail::TimeAwaiter Wait(double seconds) {
    return {detail::RoutineWait::GameTime, seconds};
}
// Unscaled-clock seconds.
inline detail::TimeAwaiter WaitRealtime(double seconds) {
    return {detail::RoutineWait::RealTime, seconds};
}
inline detail::TimeAwaiter NextFrame() {
    return {detail::RoutineWait::NextFrame, 0};
}
// The predicate is called on the main thread, in AfterFrame, until it answers true.
inline detail::UntilAwaiter WaitUntil(std::function<bool()> predicate) {
    return {std::move(predicate)};
}

}  // namespace mw
