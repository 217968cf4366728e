/*
 * Plays an animator's states on scene objects and delivers the events authored in their clips.
 * AnimatorSystem goes through the active animators in AfterFrame; advancing a running state moves
 * its time, writes the pose through the AnimationProperties setters, fires the events just passed
 * and then looks for a transition. Play, the bools and the triggers only record a request, which a
 * later advance acts on. An event handler may disable, rebind or destroy the animator or swap its
 * controller, so after each one FireEvents checks _serial and the animator's own condition before
 * going on.
 */
#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/type_registry_impl.h"

namespace mw {
namespace {
// More loops than this passed in one frame fire their events only for the last ones.
constexpr int kMaxLoopsPerFrame = 4;
}  // namespace

void Animator::Describe(TypeBuilder<Animator>& t) {
    t.Field("Controller", &Animator::Controller);
    t.Field("Speed", &Animator::Speed).Min(0);
}

void Animator::OnCreate() {
    GetEngine().GetModule<AnimatorSystem>().AddAnimator(*this);
    // A pool makes its copies with the level: their first pass in play then sizes nothing.
    Reserve();
}

// Sizes _targets for the state with the most tracks, so a change of state need not allocate: clips
// of 3, 8 and 5 tracks reserve 8.
void Animator::Reserve() {
    if (!Controller) return;
    if (!Controller->Built()) Controller->Build();
    _params.reserve(Controller->Parameters.size());
    std::size_t tracks = 0;
    for (const AnimatorState& state : Controller->States) tracks = std::max(tracks, state.Clip.Tracks.size());
    _targets.reserve(tracks);
}

// Forgets the state but not the parameters: once enabled again, the animator starts from the
// default state with the bools and triggers it had.
void Animator::OnDisable() {
    ++_serial;
    _resting = false;
    _state = -1;
    _pending = -1;
    _time = 0;
}

void Animator::SetController(AssetRef<AnimatorController> controller) {
    ++_serial;
    _resting = false;
    Controller = std::move(controller);
    // Makes the next Prepare load the default parameters, even when the same controller is set
    // again.
    _paramsFor = nullptr;
    _state = -1;
    _pending = -1;
    _time = 0;
}

// Builds the controller if needed and, when it differs from the one last prepared, loads its
// defaults and drops the state. A controller without states returns false, yet its parameters are
// ready by then, which is why the setters give up only when there is no controller at all.
bool Animator::Prepare() {
    if (!Controller) return false;
    if (!Controller->Built()) Controller->Build();
    if (_paramsFor != Controller.get()) {
        _paramsFor = Controller.get();
        _params.clear();
        // One entry per parameter in the controller's order, so an index from FindParameter fits
        // both lists. Triggers start unset whatever their default says.
        for (const AnimatorParameter& p : Controller->Parameters)
            _params.push_back(p.Type == AnimatorParameterType::Bool && p.Default);
        _state = -1;
        _pending = -1;
        _resting = false;
    }
    return !Controller->States.empty();
}

int Animator::Parameter(std::string_view name, const char* action) const {
    const int p = Controller ? Controller->FindParameter(name) : -1;
    if (p < 0) {
        Log::Warning(std::string("Animator : ") + action + ": parameter \"" + std::string(name) +
                     "\" does not exist on \"" + Owner().Name() + "\"");
    }
    return p;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (!Prepare() && !Controller) return Log::Warning("Animator : SetBool without a controller");
    if (int p = Parameter(name, "SetBool"); p >= 0) {
        _params[p] = value;
        // A resting animator has to look at its transitions again once a parameter changes.
        _resting = false;
    }
}

bool Animator::GetBool(std::string_view name) const {
    // A const method cannot call Prepare, and _params may still belong to another controller or be
    // empty.
    if (!Controller || _paramsFor != Controller.get()) {
        // Not prepared yet: the authored default.
        const int p = Parameter(name, "GetBool");
        return p >= 0 && Controller->Parameters[p].Default &&
               Controller->Parameters[p].Type == AnimatorParameterType::Bool;
    }
    const int p = Parameter(name, "GetBool");
    return p >= 0 && _params[p];
}

void Animator::SetTrigger(std::string_view name) {
    if (!Prepare() && !Controller) return Log::Warning("Animator : SetTrigger without a controller");
    if (int p = Parameter(name, "SetTrigger"); p >= 0) {
        // Stays set until a transition that tests it is taken or ResetTrigger clears it.
        _params[p] = 1;
        _resting = false;
    }
}

void Animator::ResetTrigger(std::string_view name) {
    if (!Prepare() && !Controller) return;
    if (int p = Parameter(name, "ResetTrigger"); p >= 0) {
        _params[p] = 0;
        _resting = false;
    }
}

void Animator::Play(std::string_view state, float normalizedTime) {
    if (!Prepare()) {
        Log::Warning("Animator : Play(\"" + std::string(state) + "\") without a controller or states");
        return;
    }
    const int s = Controller->FindState(state);
    if (s < 0) {
        Log::Warning("Animator : Play: no state \"" + std::string(state) + "\" on \"" + Owner().Name() +
                     "\"");
        return;
    }
    // Only noted here; the state is entered on a later advance, and a second Play before then
    // replaces the first.
    _pending = s;
    _resting = false;
    _pendingNormalized = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0f;
}

std::string_view Animator::CurrentStateName() const {
    if (!Controller || _state < 0 || static_cast<std::size_t>(_state) >= Controller->States.size()) return {};
    return Controller->States[_state].Name;
}

float Animator::NormalizedTime() const {
    if (!Controller || _state < 0) return 0;
    const float length = Controller->StateLength(_state);
    // Not wrapped for loops: 2.5 means halfway through the third pass. A state of zero length
    // counts as finished, so an exit time of up to 1 is met at once.
    return length > 0 ? static_cast<float>(_time / length) : 1.0f;
}

void Animator::Rebind() {
    ++_serial;
    _resting = false;
    _state = -1;
    _pending = -1;
    _time = 0;
}

void Animator::AdvanceMoving(float delta) {
    if (!Prepare()) return;
    if (_pending >= 0) {
        // Cleared before entering, so a Play made by one of the new state's event handlers is kept
        // for the next advance. A normalized time of 0.5 in a state of length 2 starts at 1.0.
        const int s = std::exchange(_pending, -1);
        Enter(s, double(_pendingNormalized) * Controller->StateLength(s));
        return;
    }
    if (_state < 0) {
        if (Controller->DefaultStateIndex() >= 0) Enter(Controller->DefaultStateIndex(), 0);
        return;
    }
    const double from = _time;
    _time += double(delta) * std::max(0.0f, Speed) * Controller->States[_state].Speed;
    ApplyPose();
    // False means a handler changed or destroyed this animator, so no member may be touched from
    // here on.
    if (!FireEvents(from, _time, false)) return;
    if (!TryTransitions()) {
        // Rest is considered only when no transition was taken. Any new method that alters what
        // TryTransitions reads must clear _resting, as the setters do.
        _resting = Controller->StateIsStill(_state);
        _restingBuild = Controller->BuildCount();
    }
}

void Animator::Enter(int state, double time) {
    _state = state;
    _resting = false;
    _time = time;
    ++_serial;
    ResolveTargets();
    ApplyPose();
    // Has to come last: a handler may destroy this animator, and the callers of Enter touch no
    // member after it returns.
    FireEvents(time, time, true);
}

void Animator::ResolveTargets() {
    const auto& tracks = Controller->States[_state].Clip.Tracks;
    _targets.resize(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        Transform* t = tracks[i].Path.empty() ? &GetTransform() : GetTransform().Find(tracks[i].Path);
        if (!t) {
            Log::Warning("Animator : \"" + Owner().Name() + "\" has no object at \"" + tracks[i].Path +
                         "\" (state \"" + Controller->States[_state].Name + "\")");
        }
        // A missing object still fills its slot with an empty Ref, which keeps targets and tracks
        // on the same index.
        _targets[i] = Ref<Transform>(t);
    }
}

void Animator::ApplyPose() {
    const AnimatorState& state = Controller->States[_state];
    const double length = Controller->StateLength(_state);
    double clipTime = 0;
    // A looping clip wraps, so time 2.5 with length 1 samples at 0.5; any other clip holds its
    // last pose once time passes the end.
    if (length > 0)
        clipTime = state.Clip.Loop ? std::fmod(std::max(0.0, _time), length) : std::clamp(_time, 0.0, length);
    const auto& tracks = state.Clip.Tracks;
    for (std::size_t i = 0; i < tracks.size() && i < _targets.size(); ++i) {
        Transform* target = _targets[i].Get();
        if (!target) continue;
        const AnimationTrack& track = tracks[i];
        AnimatorController::TrackBinding& b = Controller->Binding(_state, static_cast<int>(i));
        if (!b.resolved) {
            // Marked even when the lookup fails, so an unknown property is warned about once for
            // this binding and not on every pose.
            b.resolved = true;
            b.setter = AnimationProperties::Find(track.Property, &b.argumentOffset);
            if (!b.setter) Log::Warning("Animator : no animated property \"" + track.Property + "\"");
        }
        if (!b.setter) continue;
        float values[4];
        const std::size_t n = std::min<std::size_t>(4, track.Curves.size());
        for (std::size_t c = 0; c < n; ++c)
            values[c] = track.Curves[c].Evaluate(static_cast<float>(clipTime));
        (*b.setter)(*target, std::string_view(track.Property).substr(b.argumentOffset),
                    std::span<const float>(values, n));
    }
}

// Fires the events after `from` up to and including `to`, and returns false when the caller must
// stop. Leaving out `from` keeps an event on the boundary from firing in two frames; Enter
// includes it so that an event at the very start is heard.
bool Animator::FireEvents(double from, double to, bool includeFrom) {
    const AnimatorState& state = Controller->States[_state];
    if (state.Clip.Events.empty() || to < from) return true;
    const double length = Controller->StateLength(_state);
    const bool loop = state.Clip.Loop && length > 0;
    long long first = 0, last = 0;
    if (loop) {
        // With length 1, going from 0.9 to 1.2 covers loops 0 and 1, and an event at 0.1 fires as
        // 1.1. A jump from 0.5 to 10.5 starts at loop 6, not 0.
        first = static_cast<long long>(std::floor(from / length));
        last = static_cast<long long>(std::floor(to / length));
        first = std::max(first, last - kMaxLoopsPerFrame);
    }
    const Ref<Animator> self(this);
    const std::uint64_t serial = _serial;
    AnimatorSystem& system = GetEngine().GetModule<AnimatorSystem>();
    for (long long k = first; k <= last; ++k) {
        for (std::size_t i = 0; i < state.Clip.Events.size(); ++i) {
            const AnimationEventKey& e = state.Clip.Events[i];
            const double at = double(k) * length + e.Time;
            if (!(includeFrom ? at >= from : at > from) || at > to) continue;
            // Nothing ran when nothing was called, so the key is still there to warn about.
            if (system.Dispatch(Owner(), e.Function) == 0 &&
                std::find(_warnedEvents.begin(), _warnedEvents.end(), e.Function) == _warnedEvents.end()) {
                _warnedEvents.push_back(e.Function);
                Log::Warning("Animator : animation event \"" + e.Function + "\" has no receiver on \"" +
                             Owner().Name() + "\"");
            }
            // The Ref is tested first because the other checks read members. `state` points into
            // the controller, so the loop must end before its next step if that was swapped.
            if (!self || IsBeingDestroyed() || !IsActiveAndEnabled() || _serial != serial ||
                Controller.get() != _paramsFor)
                return false;
        }
    }
    return true;
}

bool Animator::TryTransitions() {
    const auto& transitions = Controller->ResolvedTransitions();
    const float normalized = NormalizedTime();
    // Transitions with from -1 leave any state and are tried first, except into the state already
    // playing; the second pass tries those of the current state. Within a pass the first match
    // wins.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorController::Transition& t : transitions) {
            if (pass == 0 ? (t.from != -1 || t.to == _state) : t.from != _state) continue;
            if (t.hasExitTime && normalized < t.exitTime) continue;
            bool met = true;
            for (const AnimatorController::Condition& c : t.conditions) {
                const bool v = _params[c.parameter] != 0;
                // An If condition needs the parameter set, and the other mode needs it unset.
                if ((c.mode == AnimatorConditionMode::If) != v) {
                    met = false;
                    break;
                }
            }
            if (!met) continue;
            // Triggers are used up only by a transition that is taken, and before Enter, so one
            // set again by an event handler there survives.
            for (const AnimatorController::Condition& c : t.conditions)
                if (Controller->Parameters[c.parameter].Type == AnimatorParameterType::Trigger)
                    _params[c.parameter] = 0;
            Enter(t.to, 0);
            return true;
        }
    }
    return false;
}

// ---- events ----

void AnimationEvents::Add(Component* owner, std::string name, std::function<void()> fn) {
    if (!owner || !fn) return;
    owner->GetEngine().GetModule<AnimatorSystem>().AddReceiver(*owner, std::move(name), std::move(fn));
}

void AnimationEvents::Remove(Component* owner, std::string_view name) {
    if (!owner) return;
    // With no animator system there are no receivers to remove.
    if (AnimatorSystem* s = owner->GetEngine().FindModule<AnimatorSystem>()) s->RemoveReceiver(*owner, name);
}

// ---- module ----

AnimatorSystem::AnimatorSystem(Engine& engine) : _engine(engine) {
    constexpr std::size_t kDepths = 4;
    // Buffers for four nested dispatches are set up in advance; Dispatch adds more when handlers
    // nest deeper.
    _dispatchCalls.resize(kDepths);
    for (auto& calls : _dispatchCalls) calls.reserve(8);
    _dispatchNames.resize(kDepths);
    for (std::string& name : _dispatchNames) name.reserve(47);
}

void AnimatorSystem::AddAnimator(Animator& animator) {
    // During a pass new animators wait in _joining, because an insertion would shift the list
    // under AfterFrame's index. Otherwise the list stays ordered by creation: 8 added to 3, 7, 9
    // goes before the 9.
    std::vector<Animator*>& list = _passing ? _joining : _animators;
    // Usually the newest; an object authored inactive creates its animators on first activation.
    auto at = list.end();
    while (at != list.begin() &&
           (*(at - 1) == nullptr || (*(at - 1))->CreationIndex() > animator.CreationIndex()))
        --at;
    list.insert(at, &animator);
}

void AnimatorSystem::AfterFrame() {
    const float delta = _engine.GetClocks().delta;
    _passing = true;
    const std::size_t count = _animators.size();
    for (std::size_t i = 0; i < count; ++i) {
        Animator* a = _animators[i];
        if (a && a->Enabled() && !a->IsBeingDestroyed() && a->Owner().ActiveInHierarchy()) a->Advance(delta);
    }
    // Cleared before the waiting animators are added, so that they land in _animators. They get
    // their first advance in the next frame.
    _passing = false;
    if (_freedInPass > 0) {
        std::erase(_animators, nullptr);
        _freedInPass = 0;
    }
    if (!_joining.empty()) {
        for (Animator* a : _joining) AddAnimator(*a);
        _joining.clear();
    }
}

void AnimatorSystem::ComponentDestroyed(Component& component) {
    // Any component can own receivers, so this comes before the animator check.
    _receivers.erase(component.GetHandle());
    if (!dynamic_cast<Animator*>(&component)) return;
    const auto drop = [&](std::vector<Animator*>& list) {
        // From the back: marbles and effects, the ones that go, are the newest.
        for (std::size_t i = list.size(); i-- > 0;) {
            if (list[i] != &component) continue;
            if (_passing && &list == &_animators) {
                // An entry freed during a pass is only blanked, which keeps the other indices in
                // place; AfterFrame removes the gaps afterwards.
                list[i] = nullptr;
                ++_freedInPass;
            } else {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return;
        }
    };
    drop(_animators);
    drop(_joining);
}

void AnimatorSystem::AddReceiver(Component& owner, std::string name, std::function<void()> fn) {
    // The same name may be added more than once; each receiver is kept and called in the order of
    // adding.
    _receivers[owner.GetHandle()].push_back(
        {std::move(name), std::make_shared<const std::function<void()>>(std::move(fn))});
}

void AnimatorSystem::RemoveReceiver(Component& owner, std::string_view name) {
    auto it = _receivers.find(owner.GetHandle());
    if (it == _receivers.end()) return;
    std::erase_if(it->second, [&](const Receiver& r) { return r.name == name; });
}

// Calls the receivers of that name on the object's components and returns how many ran; FireEvents
// warns when it is 0. Handlers may dispatch again, so each level works in buffers of its own.
int AnimatorSystem::Dispatch(SceneObject& object, std::string_view name) {
    int called = 0;
    const Ref<SceneObject> guard(object);
    if (_nameDepth == _dispatchNames.size()) _dispatchNames.emplace_back();
    // Index, never hold: a deeper dispatch may move the buffers.
    const std::size_t nameDepth = _nameDepth++;
    // Copied because the name may lie in a controller that a handler replaces.
    _dispatchNames[nameDepth].assign(name);
    // The count is read afresh each time, since handlers can change the component list, and the
    // guard ends the loop if the object itself goes.
    for (std::size_t i = 0; guard && i < object.Components().size(); ++i) {
        Component* c = object.Components()[i].get();
        if (!c || c->IsBeingDestroyed()) continue;
        auto it = _receivers.find(c->GetHandle());
        if (it == _receivers.end()) continue;
        // Copies: a handler may register or remove receivers, or destroy its component.
        if (_dispatchDepth == _dispatchCalls.size()) _dispatchCalls.emplace_back();
        const std::size_t depth = _dispatchDepth++;
        _dispatchCalls[depth].clear();
        for (const Receiver& r : it->second)
            if (r.name == _dispatchNames[nameDepth]) _dispatchCalls[depth].push_back(r.fn);
        for (std::size_t k = 0; k < _dispatchCalls[depth].size(); ++k) {
            // Moved into a local, so the function outlives its own call even if the handler
            // removes the receiver or the buffers move.
            const Handler fn = std::move(_dispatchCalls[depth][k]);
            (*fn)();
            ++called;
        }
        _dispatchCalls[depth].clear();
        --_dispatchDepth;
    }
    --_nameDepth;
    return called;
}

void RegisterAnimationTypes() {
    RegisterTypes<Animator, AnimatorController>();
}

}  // namespace mw
