#pragma once
// Animator: plays an AnimatorController on its scene object. It advances once a frame in AfterFrame
// (after tweens) on the game clock, only while it is enabled and its object active. Disabling it (or
// deactivating its object) rewinds it: enabled again, it starts over from the default state. Its
// parameters keep their values.
//
// Frame rule, as for tweens: the frame a state is entered (first frame, Play, a transition) shows the
// state's pose at its start time and fires its events at that time; time advances from the next frame.
// Each frame: advance, pose, the events passed, then at most one transition. The pass visits the
// animators that have had their creation step, in creation order, and advances each that is then
// enabled on an active object; one created during the pass waits for the next.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/core/component.h"
#include "platform/core/engine_module.h"
#include "platform/core/handle.h"
#include "platform/core/ref.h"

namespace mw {

class Transform;

class Animator : public Component {
    MW_COMPONENT(Animator, Component)

  public:
    static void Describe(TypeBuilder<Animator>& t);

    AssetRef<AnimatorController> Controller;
    float Speed = 1;  // multiplies every state's speed; >= 0

    // Restarts with another controller; parameters take its defaults.
    void SetController(AssetRef<AnimatorController> controller);
    // Switches to the state at once (its pose shows in this frame's animator pass). Unknown names
    // give a warning and change nothing.
    void Play(std::string_view state, float normalizedTime = 0);
    // Unknown parameters give a warning (and read as false).
    void SetBool(std::string_view parameter, bool value);
    bool GetBool(std::string_view parameter) const;
    // Stays set until a transition consumes it, or ResetTrigger.
    void SetTrigger(std::string_view parameter);
    void ResetTrigger(std::string_view parameter);

    // Empty before the first animator pass or without a controller.
    std::string_view CurrentStateName() const;
    bool IsInState(std::string_view state) const {
        return !CurrentStateName().empty() && CurrentStateName() == state;
    }
    // Seconds played in the current state over its clip length; grows past 1 (and keeps growing for
    // looping clips). 1 for a clip of no length.
    float NormalizedTime() const;
    // Looks the tracks' objects up again and restarts from the default state (after the hierarchy
    // under the animator changed).
    void Rebind();

    void OnCreate() override;
    void OnDisable() override;

    // One animator pass; called by AnimatorSystem with the frame's game delta.
    void Advance(float delta) {
        // Most animators of a board sit in an idle state waiting for a parameter.
        if (_resting && Controller.get() == _paramsFor && Controller->BuildCount() == _restingBuild) {
            _time += double(delta) * std::max(0.0f, Speed) * Controller->States[_state].Speed;
            return;
        }
        AdvanceMoving(delta);
    }

  private:
    void AdvanceMoving(float delta);
    bool Prepare();
    void Enter(int state, double time);
    void ResolveTargets();
    // Parameters and targets sized for the controller ahead of play.
    void Reserve();
    void ApplyPose();
    // False when an event handler changed the state, or ended or disabled this animator.
    bool FireEvents(double from, double to, bool includeFrom);
    bool TryTransitions();
    int Parameter(std::string_view name, const char* action) const;

    const AnimatorController* _paramsFor = nullptr;
    std::vector<std::uint8_t> _params;
    int _state = -1;
    double _time = 0;
    int _pending = -1;
    float _pendingNormalized = 0;
    std::uint64_t _serial = 0;  // bumped on every state entry
    // In a still state whose transitions all failed with the parameters as they are (and the
    // controller as built then): until either changes, a frame only moves the time on.
    bool _resting = false;
    std::uint32_t _restingBuild = 0;
    std::vector<Ref<Transform>> _targets;
    std::vector<std::string> _warnedEvents;
};

// A component makes its methods callable by animation events of an Animator on the same object by
// registering them, usually in OnCreate:
//   AnimationEvents::Add(this, "Haptic1", [this] { PlayHaptic(1); });
// Registrations end with the component. When several components of the object register a name, all
// are called, in component order.
class AnimationEvents {
  public:
    static void Add(Component* owner, std::string name, std::function<void()> fn);
    static void Remove(Component* owner, std::string_view name);
};

class AnimatorSystem : public EngineModule {
  public:
    static constexpr int kOrder = 400;

    explicit AnimatorSystem(Engine& engine);
    int Order() const override { return kOrder; }

    void AfterFrame() override;
    void ComponentDestroyed(Component& component) override;
    // Animators join the pass with their creation step and leave it when freed.
    void AddAnimator(Animator& animator);

    void AddReceiver(Component& owner, std::string name, std::function<void()> fn);
    void RemoveReceiver(Component& owner, std::string_view name);
    // Calls every receiver of `name` on the object's components; answers how many were called.
    int Dispatch(SceneObject& object, std::string_view name);

  private:
    // Shared, so that taking the calls of a dispatch copies no handler's captures.
    using Handler = std::shared_ptr<const std::function<void()>>;
    struct Receiver {
        std::string name;
        Handler fn;
    };
    Engine& _engine;
    // Creation order; nullptr = freed during a pass. Kept here rather than asked of the engine's
    // query each frame: a board has a hundred animators, most of them idle.
    std::vector<Animator*> _animators;
    std::vector<Animator*> _joining;  // created during a pass
    bool _passing = false;
    std::size_t _freedInPass = 0;
    std::unordered_map<Handle, std::vector<Receiver>> _receivers;  // looked up only, never iterated
    // Per nesting depth (a handler may fire events in turn), kept across frames: the calls of a
    // dispatch, and its event's name (the caller's may go with a controller a handler replaces).
    std::vector<std::vector<Handler>> _dispatchCalls;
    std::vector<std::string> _dispatchNames;
    std::size_t _dispatchDepth = 0;
    std::size_t _nameDepth = 0;
};

// Registers Animator and AnimatorController with the type registry.
void RegisterAnimationTypes();

}  // namespace mw
