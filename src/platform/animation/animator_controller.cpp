/*
 * Turns a controller's authored lists into the index tables that animators read during play. Build
 * checks and repairs the states first, then picks the default state, resolves the transitions'
 * names to indices, and last marks the still states, which depends on the resolved transitions.
 * Lengths, bindings and still flags run parallel to States, so after an edit in code the tables
 * are stale until Build runs again. The Describe functions tie each serialized field name to its
 * member.
 */
#include "platform/animation/animator_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/field_codec.h"
#include "platform/core/log.h"

namespace mw {

void AnimatorParameter::Describe(TypeBuilder<AnimatorParameter>& t) {
    t.Field("Name", &AnimatorParameter::Name);
    t.Field("Type", &AnimatorParameter::Type);
    t.Field("Default", &AnimatorParameter::Default);
}

void AnimationTrack::Describe(TypeBuilder<AnimationTrack>& t) {
    t.Field("Path", &AnimationTrack::Path);
    t.Field("Property", &AnimationTrack::Property);
    t.Field("Curves", &AnimationTrack::Curves);
}

void AnimationEventKey::Describe(TypeBuilder<AnimationEventKey>& t) {
    t.Field("Time", &AnimationEventKey::Time);
    t.Field("Function", &AnimationEventKey::Function);
}

void AnimationClip::Describe(TypeBuilder<AnimationClip>& t) {
    t.Field("Length", &AnimationClip::Length).Min(0);
    t.Field("Loop", &AnimationClip::Loop);
    t.Field("Tracks", &AnimationClip::Tracks);
    t.Field("Events", &AnimationClip::Events);
}

void AnimatorState::Describe(TypeBuilder<AnimatorState>& t) {
    t.Field("Name", &AnimatorState::Name);
    t.Field("Clip", &AnimatorState::Clip);
    t.Field("Speed", &AnimatorState::Speed);
}

void AnimatorCondition::Describe(TypeBuilder<AnimatorCondition>& t) {
    t.Field("Parameter", &AnimatorCondition::Parameter);
    t.Field("Mode", &AnimatorCondition::Mode);
}

void AnimatorTransition::Describe(TypeBuilder<AnimatorTransition>& t) {
    t.Field("From", &AnimatorTransition::From);
    t.Field("To", &AnimatorTransition::To);
    t.Field("Conditions", &AnimatorTransition::Conditions);
    t.Field("HasExitTime", &AnimatorTransition::HasExitTime);
    t.Field("ExitTime", &AnimatorTransition::ExitTime);
}

void AnimatorController::Describe(TypeBuilder<AnimatorController>& t) {
    t.Field("Parameters", &AnimatorController::Parameters);
    t.Field("States", &AnimatorController::States);
    t.Field("DefaultState", &AnimatorController::DefaultState);
    t.Field("Transitions", &AnimatorController::Transitions);
}

void AnimatorController::Error(const std::string& message) const {
    const std::string& path = AssetPath();
    Log::Error("AnimatorController : " + (path.empty() ? std::string("(made in code)") : path) + ": " +
               message);
}

// The first match wins, so a later state with the same name can't be reached by name. Build uses
// this to spot duplicates.
int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < States.size(); ++i)
        if (States[i].Name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < Parameters.size(); ++i)
        if (Parameters[i].Name == name) return static_cast<int>(i);
    return -1;
}

// Reads what the last Build measured: 0 before any Build, for -1, and for a state added since.
float AnimatorController::StateLength(int state) const {
    if (state < 0 || static_cast<std::size_t>(state) >= _lengths.size()) return 0;
    return _lengths[state];
}

void AnimatorController::Build() {
    _built = true;
    ++_buildCount;
    _lengths.clear();
    _transitions.clear();
    // Drops the setters found for the old tracks. References handed out by Binding don't survive
    // this.
    _bindings.assign(States.size(), {});

    for (std::size_t i = 0; i < States.size(); ++i) {
        AnimatorState& s = States[i];
        // With two states named "idle" at 0 and 1, the lookup for 1 answers 0 and the error is
        // logged. The duplicate keeps its slot, so the tables still line up with States.
        if (FindState(s.Name) != static_cast<int>(i)) Error("state \"" + s.Name + "\" is defined twice");
        if (!std::isfinite(s.Speed) || s.Speed < 0) {
            Error("state \"" + s.Name + "\": Speed must be >= 0; using 1");
            s.Speed = 1;
        }
        AnimationClip& clip = s.Clip;
        // Sorts the asset's own list in place; stable, so events at the same time keep their
        // authored order.
        std::stable_sort(
            clip.Events.begin(), clip.Events.end(),
            [](const AnimationEventKey& a, const AnimationEventKey& b) { return a.Time < b.Time; });
        float length = clip.Length;
        // Written as a negation so that NaN is measured too. With Length 0, a last key at 0.4 and
        // an event at 0.5, the result is 0.5; a positive Length stands even if keys lie beyond it.
        if (!(length > 0)) {
            length = 0;
            for (const AnimationTrack& t : clip.Tracks)
                for (const AnimationCurve& c : t.Curves) length = std::max(length, c.LastTime());
            for (const AnimationEventKey& e : clip.Events) length = std::max(length, e.Time);
        }
        _lengths.push_back(length);
        _bindings[i].assign(clip.Tracks.size(), {});
    }

    _defaultState = States.empty() ? -1 : 0;
    if (!DefaultState.empty()) {
        const int d = FindState(DefaultState);
        if (d < 0)
            Error("unknown DefaultState \"" + DefaultState + "\"; using the first state");
        else
            _defaultState = d;
    }

    for (const AnimatorTransition& t : Transitions) {
        // A from of -1 stands for any state, but FindState also answers -1 for an unknown name.
        // The check below therefore consults `any` before rejecting, or a misspelt From would turn
        // into an "Any" transition.
        Transition r{-1, -1, {}, t.HasExitTime, t.ExitTime};
        const bool any = t.From.empty() || t.From == "Any";
        if (!any) r.from = FindState(t.From);
        r.to = FindState(t.To);
        const std::string name = "transition " + (any ? std::string("Any") : t.From) + " -> " + t.To;
        if ((!any && r.from < 0) || r.to < 0) {
            Error(name + " names an unknown state; left out");
            continue;
        }
        bool ok = true;
        for (const AnimatorCondition& c : t.Conditions) {
            const int p = FindParameter(c.Parameter);
            if (p < 0) {
                Error(name + " tests the unknown parameter \"" + c.Parameter + "\"; left out");
                ok = false;
                break;
            }
            r.conditions.push_back({p, c.Mode});
        }
        if (!ok) continue;
        // With nothing to wait for, such a transition would pass at its first try.
        if (r.conditions.empty() && !r.hasExitTime) {
            Error(name + " has neither a condition nor an exit time; left out");
            continue;
        }
        _transitions.push_back(std::move(r));
    }

    // Runs after the loop above because only transitions that were kept count. An exit time
    // depends on the clock, so a state it can leave must keep being checked. For example, "Any" to
    // "bump" with an exit time makes every state but "bump" not still, while "bump" to "idle"
    // affects only "bump".
    _still.assign(States.size(), false);
    for (std::size_t i = 0; i < States.size(); ++i) {
        const AnimationClip& clip = States[i].Clip;
        bool still = clip.Tracks.empty() && clip.Events.empty();
        for (const Transition& t : _transitions) {
            const bool leaves =
                t.from == static_cast<int>(i) || (t.from == -1 && t.to != static_cast<int>(i));
            if (leaves && t.hasExitTime) still = false;
        }
        _still[i] = still;
    }
}

}  // namespace mw
