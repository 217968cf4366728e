#pragma once
// Pointer and keyboard input. One primary pointer (the mouse, or the first finger on a touch screen)
// and the keyboard. Real events come from the window loop (HandleSdlEvent); tests and automation
// inject the same events. Everything queued is applied in the frame's Input phase, in arrival order,
// and a pointer or a key changes state at most once per frame: a down and an up that arrive within one
// frame are seen on two frames, so GetPointerDown/GetKeyDown are true for exactly one frame each.
//
// Presses are routed in the Input phase: first to the pointer router (the canvas), and only when the
// canvas did not take the press, to the world through the collider picker. A press the canvas takes
// belongs to the canvas until it is released.
//
// Screen points are pixels with the origin at the bottom left. Main thread only.
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/engine_module.h"
#include "platform/core/ref.h"
#include "platform/input/key.h"

namespace mw {

class Engine;
class SceneObject;

enum class PointerPhase : std::uint8_t { Down, Move, Up };

// Answers which object's collider lies under a screen point (a ray from the main camera into the
// physics scene). Installed by whoever owns a camera and the physics world.
class IColliderPicker {
  public:
    virtual ~IColliderPicker() = default;
    // The scene object owning the nearest collider hit, or nullptr. Called in the Input phase.
    virtual SceneObject* Pick(glm::vec2 screenPoint) = 0;
};

// The canvas side of press routing. Called in the Input phase, in event order.
class IPointerRouter {
  public:
    virtual ~IPointerRouter() = default;
    // A press begins. True when the canvas takes it (something of the canvas that takes input lies
    // under the point); the world then does not see this press at all.
    virtual bool PointerDown(glm::vec2 screenPoint) = 0;
    // The pointer of a press the canvas took has moved (called at most once a frame, and before up).
    virtual void PointerMove(glm::vec2 screenPoint) = 0;
    virtual void PointerUp(glm::vec2 screenPoint) = 0;
    // Where to tap so that the element on `object` receives the press; nullopt with `error` set when it
    // cannot (not pressable, inactive, not interactable, covered by something that takes input).
    virtual std::optional<glm::vec2> PressPointOf(SceneObject& object, std::string& error) = 0;
};

class InputModule : public EngineModule {
  public:
    explicit InputModule(Engine& engine);
    // Early, so that everything else's Input hook already sees this frame's state.
    int Order() const override { return -1000; }
    void Input() override;

    // ---- state of the current frame ----
    bool PointerDown() const { return _pointerDown; }
    bool PointerHeld() const { return _pointerHeld; }
    bool PointerUp() const { return _pointerUp; }
    // Last known position; stays where the pointer was released.
    glm::vec2 PointerPosition() const { return _position; }
    // The press under way (or the last one) was taken by the canvas.
    bool PressTakenByUi() const { return _uiPress; }
    bool KeyHeld(Key key) const { return Valid(key) && _keyHeld[Index(key)]; }
    bool KeyDown(Key key) const { return Valid(key) && _keyDown[Index(key)]; }
    bool KeyUp(Key key) const { return Valid(key) && _keyUp[Index(key)]; }
    // UTF-8 text typed this frame (text fields read it).
    const std::string& Text() const { return _text; }
    // The object whose collider the held pointer pressed, or nullptr.
    SceneObject* PressedObject() const;

    // ---- feeding events (any time; applied in the next Input phase) ----
    void InjectPointer(PointerPhase phase, glm::vec2 screenPoint);
    void InjectKey(Key key, bool down);
    void InjectText(std::string_view utf8);
    // Down now, up once `seconds` of unscaled time have passed (at the first Input phase after that).
    void InjectHold(glm::vec2 screenPoint, float seconds);
    // The collider press sequence sent straight to `object`, bypassing canvas and picker: OnPointerDown
    // in the next Input phase, OnPointerUp and OnPointerUpAsButton in the one after. The pointer state
    // does not change.
    void PressObject(SceneObject& object);
    // An SDL_Event* passed as void* so that this header stays free of SDL. Mouse (with touch-made mouse
    // events), finger, key and text events are used; the rest is ignored.
    void HandleSdlEvent(const void* sdlEvent);
    // Drops queued events and releases the pointer and every key without raising anything (focus loss).
    void Reset();

    // ---- wiring (not owned; each must outlive its installation, nullptr removes it) ----
    void SetColliderPicker(IColliderPicker* picker) { _picker = picker; }
    IColliderPicker* ColliderPicker() const { return _picker; }
    void SetPointerRouter(IPointerRouter* router) { _router = router; }
    IPointerRouter* PointerRouter() const { return _router; }

  private:
    enum class EventKind : std::uint8_t { Pointer, Key, Text, ColliderDown, ColliderUp };
    struct QueuedEvent {
        EventKind kind = EventKind::Pointer;
        PointerPhase phase = PointerPhase::Move;
        glm::vec2 position{0};
        Key key = Key::Count;
        bool down = false;
        std::string text;
        Ref<SceneObject> target;
    };
    struct PendingRelease {
        double at;
        glm::vec2 position;
    };

    static bool Valid(Key k) { return static_cast<int>(k) < kKeyCount; }
    static std::size_t Index(Key k) { return static_cast<std::size_t>(k); }

    void ApplyPointer(PointerPhase phase, glm::vec2 position);
    void UpdateWorldHover(glm::vec2 position);
    void SendToObject(SceneObject* object, void (Component::*hook)());

    Engine& _engine;
    IColliderPicker* _picker = nullptr;
    IPointerRouter* _router = nullptr;

    std::vector<QueuedEvent> _queue;
    std::vector<PendingRelease> _pendingReleases;
    std::vector<Ref<Component>> _hookTargets;  // scratch, reused

    bool _pointerDown = false;
    bool _pointerHeld = false;
    bool _pointerUp = false;
    bool _uiPress = false;
    bool _moved = false;  // position changed since the last hover/drag update
    glm::vec2 _position{0};
    Ref<SceneObject> _pressed;
    Ref<SceneObject> _hovered;
    std::bitset<kKeyCount> _keyHeld, _keyDown, _keyUp;
    std::string _text;
    // The touch that drives the pointer; later fingers are ignored until it lifts.
    bool _fingerActive = false;
    std::int64_t _fingerId = 0;
};

// Static facade over the current engine's InputModule (Engine::Current()). Without an engine, reads
// answer false / zero and injections are dropped.
class Input {
  public:
    static bool GetPointerDown();
    static bool GetPointer();
    static bool GetPointerUp();
    static glm::vec2 PointerPosition();
    static bool PressTakenByUi();
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    static std::string_view TextInput();

    static void InjectPointer(PointerPhase phase, glm::vec2 screenPoint);
    static void InjectKey(Key key, bool down);
    static void InjectText(std::string_view utf8);
    static void HandleSdlEvent(const void* sdlEvent);
    static void SetColliderPicker(IColliderPicker* picker);
};

}  // namespace mw
