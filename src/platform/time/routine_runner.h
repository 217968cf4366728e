#pragma once
// RoutineRunner: owns the timed routines started by components (Component::StartRoutine and friends
// forward here) and resumes them in AfterFrame, after scheduled calls. See routine.h for the contract.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/engine_module.h"
#include "platform/core/handle.h"
#include "platform/time/routine.h"

namespace mw {

class Engine;

class RoutineRunner : public EngineModule {
  public:
    static constexpr int kOrder = 200;

    explicit RoutineRunner(Engine& engine);
    ~RoutineRunner() override;
    int Order() const override { return kOrder; }

    // Runs the routine at once up to its first co_await. The id stays unique for the engine's life;
    // an invalid routine (or an owner being destroyed) gives an empty id.
    RoutineId Start(Component& owner, Routine routine);
    // Only the owner's own routines are stopped; unknown or finished ids are ignored.
    void Stop(const Component& owner, RoutineId id);
    void StopAll(const Component& owner);
    bool IsRunning(RoutineId id) const;
    std::size_t RunningCount() const;

    void AfterFrame() override;
    void ComponentDestroyed(Component& component) override;

  private:
    struct Entry {
        Handle owner;
        RoutineId id;
        Routine::CoroutineHandle root;
        bool live = true;
        bool resuming = false;
    };

    // Resumes entry i's innermost routine; handles an entry stopped or finished meanwhile.
    void Resume(std::size_t i, Routine::CoroutineHandle leaf);
    void Stamp(Routine::CoroutineHandle root);
    bool Ready(const Routine::promise_type& p) const;
    void Kill(Entry& e);
    void Compact();

    Engine& _engine;
    std::vector<Entry> _entries;  // start order; index access only, callbacks may append
    std::uint64_t _nextId = 1;
    int _busy = 0;
};

}  // namespace mw
