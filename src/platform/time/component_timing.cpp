// Component's scheduled calls and timed routines, kept with the modules that run them.
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/time/routine.h"
#include "platform/time/routine_runner.h"
#include "platform/time/scheduler.h"

namespace mw {

// The component is passed along with the name, so the calls below can find the entry again by the
// same pair.
void Component::Invoke(std::string_view name, float delay, std::function<void()> fn) {
    GetEngine().GetModule<Scheduler>().Schedule(*this, name, delay, std::move(fn));
}

void Component::InvokeRepeating(std::string_view name, float delay, float period, std::function<void()> fn) {
    GetEngine().GetModule<Scheduler>().ScheduleRepeating(*this, name, delay, period, std::move(fn));
}

void Component::CancelInvoke(std::string_view name) {
    // Cancelling and querying use FindModule and accept null: with no scheduler there is nothing
    // to cancel, so the call does nothing.
    if (Scheduler* s = GetEngine().FindModule<Scheduler>()) s->Cancel(*this, name);
}

void Component::CancelInvoke() {
    if (Scheduler* s = GetEngine().FindModule<Scheduler>()) s->CancelAll(*this);
}

bool Component::IsInvoking(std::string_view name) const {
    const Scheduler* s = GetEngine().FindModule<Scheduler>();
    // Without a scheduler the answer is false.
    return s && s->IsScheduled(*this, name);
}

RoutineId Component::StartRoutine(Routine routine) {
    // The move hands over the coroutine frame; the caller keeps only the id, which StopRoutine
    // takes.
    return GetEngine().GetModule<RoutineRunner>().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    // Like CancelInvoke, a missing runner makes stopping a no-op.
    if (RoutineRunner* r = GetEngine().FindModule<RoutineRunner>()) r->Stop(*this, id);
}

void Component::StopAllRoutines() {
    if (RoutineRunner* r = GetEngine().FindModule<RoutineRunner>()) r->StopAll(*this);
}

}  // namespace mw
