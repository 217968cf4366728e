/*
 * Keeps posted callbacks in a vector sorted by due time and id, and runs the due ones from Pump.
 * Pump first moves them into a separate batch, so a callback is free to post and cancel. A cancel
 * made during a pump therefore erases from the queue and also notes the id, which Pump checks
 * before each run.
 */
#include "platform/services/service_scheduler.h"

#include <algorithm>

namespace mw {

ServiceTaskId ServiceScheduler::Post(double delay, std::function<void()> fn, const void* owner) {
    if (!(delay > 0)) delay = 0;  // also NaN
    // Ids start at 1, which leaves 0 free to mean no task in Cancel and IsPending.
    Task t{++_nextId, Now() + delay, Frame(), owner, std::move(fn)};
    auto at = std::upper_bound(_tasks.begin(), _tasks.end(), t, [](const Task& a, const Task& b) {
        return a.dueAt < b.dueAt || (a.dueAt == b.dueAt && a.id < b.id);
    });
    _tasks.insert(at, std::move(t));
    return _nextId;
}

void ServiceScheduler::Cancel(ServiceTaskId id) {
    if (id == 0) return;
    std::erase_if(_tasks, [id](const Task& t) { return t.id == id; });
    if (_pumping) _cancelledInBatch.push_back(id);
}

void ServiceScheduler::CancelOwner(const void* owner) {
    if (!owner) return;
    std::erase_if(_tasks, [owner](const Task& t) { return t.owner == owner; });
    if (_pumping)
        for (const Task& t : _batch)
            if (t.owner == owner) _cancelledInBatch.push_back(t.id);
}

bool ServiceScheduler::IsPending(ServiceTaskId id) const {
    if (id == 0) return false;
    if (std::any_of(_tasks.begin(), _tasks.end(), [id](const Task& t) { return t.id == id; })) return true;
    // A task of the running batch that has not run yet is still pending.
    return _pumping && std::any_of(_batch.begin(), _batch.end(), [&](const Task& t) {
               return t.id == id && t.fn &&
                      std::find(_cancelledInBatch.begin(), _cancelledInBatch.end(), id) ==
                          _cancelledInBatch.end();
           });
}

void ServiceScheduler::Pump() {
    // A nested call from a callback would clear the batch that the outer call is still walking.
    if (_pumping) return;
    const double now = Now();
    const std::uint64_t frame = Frame();
    // Due tasks leave the queue before any runs: a task may post or cancel others.
    _batch.clear();
    for (auto it = _tasks.begin(); it != _tasks.end() && it->dueAt <= now;) {
        // A task posted in frame 7 with delay 0 is already due, but stays queued until frame 8.
        if (it->postedFrame < frame) {
            _batch.push_back(std::move(*it));
            it = _tasks.erase(it);
        } else {
            ++it;
        }
    }
    if (_batch.empty()) return;
    _pumping = true;
    for (std::size_t i = 0; i < _batch.size(); ++i) {
        const ServiceTaskId id = _batch[i].id;
        if (std::find(_cancelledInBatch.begin(), _cancelledInBatch.end(), id) != _cancelledInBatch.end())
            continue;
        // Emptied before the call, so IsPending is already false for a task while it runs.
        auto fn = std::move(_batch[i].fn);
        _batch[i].fn = nullptr;
        fn();
    }
    _pumping = false;
    _batch.clear();
    _cancelledInBatch.clear();
}

}  // namespace mw
