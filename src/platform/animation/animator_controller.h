#pragma once
// AnimatorController: a data asset of named states, each playing one clip of keyframed tracks, with
// bool and trigger parameters and transitions between states. One layer, instant transitions (no
// blending). Animator (animator.h) plays it on a scene object.
//
// JSON (data/animators/button.asset.json):
//   {"type": "AnimatorController",
//    "Parameters": [{"Name": "pressed", "Type": "Bool"}, {"Name": "bump", "Type": "Trigger"}],
//    "DefaultState": "idle",
//    "States": [{"Name": "idle", "Clip": {"Loop": true, "Tracks": [
//                  {"Path": "Cap", "Property": "localPosition",
//                   "Curves": [{"keys": [...]}, {"keys": [...]}, {"keys": [...]}]}],
//                "Events": [{"Time": 0.5, "Function": "OnFinished"}]}}, ...],
//    "Transitions": [{"From": "idle", "To": "down", "Conditions": [{"Parameter": "pressed", "Mode": "If"}]},
//                    {"From": "Any", "To": "bump", "Conditions": [{"Parameter": "bump"}]},
//                    {"From": "bump", "To": "idle", "HasExitTime": true, "ExitTime": 1}]}
//
// A track addresses a descendant by its "A/B" path from the animator's object ("" = the object itself)
// and a property of AnimationProperties, with one curve per value (x, y, z...). Curve times are clip
// seconds. A clip's Length of 0 means "up to its last key or event".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animation_properties.h"
#include "platform/core/asset_database.h"
#include "platform/core/type_info.h"
#include "platform/tween/animation_curve.h"

namespace mw {

enum class AnimatorParameterType { Bool, Trigger };
// If: a bool is true / a trigger is set (and is consumed by the transition). IfNot: the reverse.
enum class AnimatorConditionMode { If, IfNot };

template <>
struct EnumNames<AnimatorParameterType> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"Bool", "Trigger"};
    static constexpr long long values[] = {0, 1};
};
template <>
struct EnumNames<AnimatorConditionMode> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"If", "IfNot"};
    static constexpr long long values[] = {0, 1};
};

struct AnimatorParameter {
    std::string Name;
    AnimatorParameterType Type = AnimatorParameterType::Bool;
    bool Default = false;
    static void Describe(TypeBuilder<AnimatorParameter>& t);
};

struct AnimationTrack {
    std::string Path;
    std::string Property;
    std::vector<AnimationCurve> Curves;
    static void Describe(TypeBuilder<AnimationTrack>& t);
};

// Calls the method registered under Function (AnimationEvents) on the animator's object when the clip
// passes Time (clip seconds), every loop.
struct AnimationEventKey {
    float Time = 0;
    std::string Function;
    static void Describe(TypeBuilder<AnimationEventKey>& t);
};

struct AnimationClip {
    float Length = 0;
    bool Loop = false;
    std::vector<AnimationTrack> Tracks;
    std::vector<AnimationEventKey> Events;
    static void Describe(TypeBuilder<AnimationClip>& t);
};

struct AnimatorState {
    std::string Name;
    AnimationClip Clip;
    float Speed = 1;
    static void Describe(TypeBuilder<AnimatorState>& t);
};

struct AnimatorCondition {
    std::string Parameter;
    AnimatorConditionMode Mode = AnimatorConditionMode::If;
    static void Describe(TypeBuilder<AnimatorCondition>& t);
};

// From "Any" (or empty): from every state but the target. With an exit time the transition also waits
// for the state's normalised time to reach ExitTime. Transitions are tried in order, "Any" ones first.
struct AnimatorTransition {
    std::string From;
    std::string To;
    std::vector<AnimatorCondition> Conditions;
    bool HasExitTime = false;
    float ExitTime = 1;
    static void Describe(TypeBuilder<AnimatorTransition>& t);
};

class AnimatorController : public DataAsset {
    MW_ASSET(AnimatorController, DataAsset)

  public:
    static void Describe(TypeBuilder<AnimatorController>& t);

    std::vector<AnimatorParameter> Parameters;
    std::vector<AnimatorState> States;
    std::string DefaultState;  // empty: the first state
    std::vector<AnimatorTransition> Transitions;

    void OnLoaded() override { Build(); }
    // Checks the data and resolves names: one error line per problem; a transition that names an
    // unknown state or parameter is left out. Animators build on first use; call again after editing a
    // controller in code.
    void Build();
    bool Built() const { return _built; }

    // -1 when unknown.
    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;
    int DefaultStateIndex() const { return _defaultState; }
    // Seconds of a state's clip (see AnimationClip::Length).
    float StateLength(int state) const;
    // A state that poses nothing, fires nothing and that no transition leaves by its exit time: an
    // animator in it has nothing to do until a parameter changes or it is sent elsewhere.
    bool StateIsStill(int state) const {
        return state >= 0 && static_cast<std::size_t>(state) < _still.size() && _still[state];
    }
    // Grows with every Build, so that what an animator concluded from the last build is redone.
    std::uint32_t BuildCount() const { return _buildCount; }

    struct Condition {
        int parameter;
        AnimatorConditionMode mode;
    };
    struct Transition {
        int from;  // -1: any state
        int to;
        std::vector<Condition> conditions;
        bool hasExitTime;
        float exitTime;
    };
    const std::vector<Transition>& ResolvedTransitions() const { return _transitions; }

    // A track's setter and where its argument starts in Property, found on first use.
    struct TrackBinding {
        const AnimatedPropertySetter* setter = nullptr;
        std::size_t argumentOffset = 0;
        bool resolved = false;
    };
    TrackBinding& Binding(int state, int track) const { return _bindings[state][track]; }

  private:
    void Error(const std::string& message) const;

    bool _built = false;
    std::uint32_t _buildCount = 0;
    int _defaultState = -1;
    std::vector<float> _lengths;
    std::vector<bool> _still;
    std::vector<Transition> _transitions;
    mutable std::vector<std::vector<TrackBinding>> _bindings;
};

}  // namespace mw
