#pragma once
// Component: behaviour attached to a scene object, which owns it. Hooks are called by the engine in
// the frame order documented in docs/architecture.md; all are empty by default. A component whose
// object is inactive, or which is disabled, receives no hooks (OnCreate waits for the object's first
// activation; OnStart for the first frame on which it is active and enabled).
#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>

#include "platform/core/object.h"
#include "platform/core/type_info.h"

namespace mw {

class Engine;
class SceneObject;
class Transform;
class Collider;
struct Collision;
class Routine;

struct RoutineId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(const RoutineId&, const RoutineId&) = default;
};

// Put first in the body of every concrete component or data-asset class:
//   class MarbleStop : public Component { MW_COMPONENT(MarbleStop, Component) ... };
#define MW_COMPONENT(Name, BaseName)                                                                      \
  public:                                                                                                 \
    using Super = BaseName;                                                                               \
    static constexpr const char* kTypeName = #Name;                                                       \
    const char* TypeName() const override {                                                               \
        return kTypeName;                                                                                 \
    }                                                                                                     \
    using FrameHooksClass = Name;                                                                         \
    template <class Self = FrameHooksClass>                                                               \
    static constexpr std::uint8_t FrameHooksOfClass() {                                                   \
        if constexpr (requires { &Self::OnFrame; })                                                       \
            return ::mw::FrameHookBits(&Self::OnFrame, &Self::OnPhysicsStep, &Self::OnLateFrame,          \
                                       &Self::OnQuit);                                                    \
        else                                                                                              \
            return 0;                                                                                     \
    }                                                                                                     \
    template <class Self = FrameHooksClass>                                                               \
    static constexpr std::uint8_t EventHooksOfClass() {                                                   \
        if constexpr (requires {                                                                          \
                          &Self::OnTriggerEnter;                                                          \
                          &Self::OnTriggerStay;                                                           \
                          &Self::OnTriggerExit;                                                           \
                          &Self::OnCollisionEnter;                                                        \
                      })                                                                                  \
            return ::mw::EventHookBits(&Self::OnTriggerEnter, &Self::OnTriggerStay, &Self::OnTriggerExit, \
                                       &Self::OnCollisionEnter);                                          \
        else                                                                                              \
            return ::mw::kAllEventHooks;                                                                  \
    }                                                                                                     \
                                                                                                          \
  private:

class Component;

// The frame hooks a class overrides, from the classes that last declared them (written where the
// class's own members are in reach: its hooks are often private).
enum FrameHook : std::uint8_t { kHookFrame = 1, kHookPhysicsStep = 2, kHookLateFrame = 4, kHookQuit = 8 };
inline constexpr std::uint8_t kAllFrameHooks = kHookFrame | kHookPhysicsStep | kHookLateFrame | kHookQuit;
template <class A, class B, class C, class D>
constexpr std::uint8_t FrameHookBits(void (A::*)(), void (B::*)(), void (C::*)(), void (D::*)()) {
    return static_cast<std::uint8_t>((std::is_same_v<A, Component> ? 0 : kHookFrame) |
                                     (std::is_same_v<B, Component> ? 0 : kHookPhysicsStep) |
                                     (std::is_same_v<C, Component> ? 0 : kHookLateFrame) |
                                     (std::is_same_v<D, Component> ? 0 : kHookQuit));
}

// The physics events a class overrides, found the same way: most components of a marble or a zone
// take none, and every overlap of every step would otherwise call each of them.
enum EventHook : std::uint8_t {
    kHookTriggerEnter = 1,
    kHookTriggerStay = 2,
    kHookTriggerExit = 4,
    kHookCollisionEnter = 8
};
inline constexpr std::uint8_t kAllEventHooks =
    kHookTriggerEnter | kHookTriggerStay | kHookTriggerExit | kHookCollisionEnter;
template <class A, class B, class C, class D>
constexpr std::uint8_t EventHookBits(void (A::*)(Collider&), void (B::*)(Collider&), void (C::*)(Collider&),
                                     void (D::*)(const Collision&)) {
    return static_cast<std::uint8_t>((std::is_same_v<A, Component> ? 0 : kHookTriggerEnter) |
                                     (std::is_same_v<B, Component> ? 0 : kHookTriggerStay) |
                                     (std::is_same_v<C, Component> ? 0 : kHookTriggerExit) |
                                     (std::is_same_v<D, Component> ? 0 : kHookCollisionEnter));
}

class Component : public Object {
  public:
    using Super = void;
    static constexpr const char* kTypeName = "Component";

    Component() = default;
    ~Component() override;

    virtual const char* TypeName() const { return kTypeName; }

    SceneObject& Owner() const { return *_owner; }
    // The owner's transform, kept by the component: game code and physics reach it every step.
    Transform& GetTransform() const { return *_transform; }
    Engine& GetEngine() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    // Destroy() was called on it or its object; it goes at the end of the frame.
    bool IsBeingDestroyed() const { return _destroying; }
    // Creation order across the engine; stable for queries.
    std::uint64_t CreationIndex() const { return _creationIndex; }

    // What a hot walk needs to know of a component without a dynamic_cast (the canvas visits every
    // component of every element each layout). Set once, by the constructor of the class named.
    enum Kind : std::uint8_t { kKindRectTransform = 1, kKindUi = 2 };
    bool HasKind(Kind k) const { return (_kinds & k) != 0; }

    template <class T>
    T* GetComponent() const;

    // The engine calls a component's frame hooks only when its class overrides them. Set before the
    // component is attached by whoever knows its class (AddComponent, the type registry's factories);
    // a class without its own MW_COMPONENT line gets every hook, as it may override any.
    template <class T>
    void NoteFrameHooksOf() {
        if constexpr (requires { typename T::FrameHooksClass; }) {
            if constexpr (std::is_same_v<typename T::FrameHooksClass, T>) {
                _frameHooks = T::FrameHooksOfClass();
                _eventHooks = T::EventHooksOfClass();
                return;
            }
        }
        _frameHooks = kAllFrameHooks;
        _eventHooks = kAllEventHooks;
    }
    std::uint8_t FrameHooks() const { return _frameHooks; }
    std::uint8_t EventHooks() const { return _eventHooks; }

    // Lifecycle hooks.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnLateFrame() {}
    virtual void OnDestroyed() {}
    virtual void OnQuit() {}
    // Physics, after each physics step.
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    // Presses on this object's collider.
    virtual void OnPointerDown() {}
    virtual void OnPointerUp() {}
    virtual void OnPointerUpAsButton() {}
    virtual void OnPointerEnter() {}
    virtual void OnPointerExit() {}

    // Scheduled calls on the game clock, named so they can be tested and cancelled. They end with
    // the component. InvokeRepeating with delay 0 makes its first call at once.
    void Invoke(std::string_view name, float delay, std::function<void()> fn);
    void InvokeRepeating(std::string_view name, float delay, float period, std::function<void()> fn);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    // Timed routines (coroutines, see platform/time/routine.h), resumed after the frame step in
    // start order; they end when the component is destroyed.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

  protected:
    void AddKind(Kind k) { _kinds = static_cast<std::uint8_t>(_kinds | k); }

  private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* _owner = nullptr;
    Transform* _transform = nullptr;  // the owner's, from the moment it is attached
    std::uint8_t _kinds = 0;
    std::uint64_t _creationIndex = 0;
    bool _enabled = true;
    bool _created = false;
    bool _started = false;
    bool _enableNotified = false;  // OnEnable sent without a matching OnDisable
    bool _destroying = false;
    bool _startQueued = false;
    bool _inLiveList = true;    // is started and may receive frame hooks (transforms are not)
    bool _inFrameList = false;  // in the engine's list of components with frame hooks
    std::uint8_t _frameHooks = kAllFrameHooks;
    std::uint8_t _eventHooks = kAllEventHooks;
};

}  // namespace mw
