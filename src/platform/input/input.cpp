/*
 * Collects pointer, key, text and collider events in one queue and turns them into per-frame state
 * and component hooks. The Inject methods and PressObject only append; Input() then applies events
 * in order until one would change the pointer or a key a second time, and leaves the rest for the
 * next frame. A press goes to the router first and to the picked world object only if the router
 * declines, and the release follows the same side. The static facade at the end forwards to the
 * current engine's module and tolerates there being none.
 */
#include "platform/input/input.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace mw {

InputModule::InputModule(Engine& engine) : _engine(engine) {
    // Sized ahead for a busy frame's presses and an object's components, so input in play allocates
    // nothing.
    _queue.reserve(16);
    _pendingReleases.reserve(8);
    _hookTargets.reserve(32);
}

SceneObject* InputModule::PressedObject() const {
    return _pressed.Get();
}

void InputModule::InjectPointer(PointerPhase phase, glm::vec2 screenPoint) {
    QueuedEvent e;
    e.phase = phase;
    e.position = screenPoint;
    _queue.push_back(std::move(e));
}

// Input() indexes its bitsets with the key unchecked, so an invalid one has to be stopped here.
void InputModule::InjectKey(Key key, bool down) {
    if (!Valid(key)) return;
    QueuedEvent e;
    e.kind = EventKind::Key;
    e.key = key;
    e.down = down;
    _queue.push_back(std::move(e));
}

void InputModule::InjectText(std::string_view utf8) {
    if (utf8.empty()) return;
    QueuedEvent e;
    e.kind = EventKind::Text;
    // Copied, because the caller's text may be gone by the time the queue is applied.
    e.text = std::string(utf8);
    _queue.push_back(std::move(e));
}

void InputModule::InjectHold(glm::vec2 screenPoint, float seconds) {
    InjectPointer(PointerPhase::Down, screenPoint);
    // Negative times count as 0. With the clock at 10.0 and 0.5 seconds, the release is due at
    // 10.5 and joins the queue in the first Input() at or after that. It happens at the point of
    // the press, even if the pointer has moved since.
    _pendingReleases.push_back({_engine.GetClocks().unscaledNow + std::max(0.0f, seconds), screenPoint});
}

// Both events are queued at once, yet each uses up the frame's one pointer change, so the up waits
// for the next Input().
void InputModule::PressObject(SceneObject& object) {
    QueuedEvent down;
    down.kind = EventKind::ColliderDown;
    down.target = Ref<SceneObject>(object);
    QueuedEvent up;
    up.kind = EventKind::ColliderUp;
    up.target = down.target;
    _queue.push_back(std::move(down));
    _queue.push_back(std::move(up));
}

void InputModule::Reset() {
    _queue.clear();
    // Holds under way are forgotten as well, or their release would arrive for a pointer that is
    // already up.
    _pendingReleases.clear();
    _pointerDown = _pointerHeld = _pointerUp = false;
    _pressed.Reset();
    _hovered.Reset();
    _keyHeld.reset();
    _keyDown.reset();
    _keyUp.reset();
    _text.clear();
    _fingerActive = false;
}

// The down and up flags and the text are cleared first, which is what limits them to one frame;
// the held states carry over.
void InputModule::Input() {
    _pointerDown = _pointerUp = false;
    _keyDown.reset();
    _keyUp.reset();
    _text.clear();

    const double now = _engine.GetClocks().unscaledNow;
    // Due releases join the end of the queue before it is applied, so they come after events that
    // were queued earlier. The index stays put after an erase because the next entry moves into
    // its place.
    for (std::size_t i = 0; i < _pendingReleases.size();) {
        if (_pendingReleases[i].at <= now) {
            InjectPointer(PointerPhase::Up, _pendingReleases[i].position);
            _pendingReleases.erase(_pendingReleases.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }

    // One transition per pointer and per key a frame; the first event that would be a second one
    // waits, with everything behind it, so order is kept.
    bool pointerChanged = false;
    std::bitset<kKeyCount> keyChanged;
    // Counts the events used up. With Down, Move, Up, Key queued, Down and Move are applied, Up
    // stops the loop at 2, and Up and Key wait for the next frame.
    std::size_t applied = 0;
    for (; applied < _queue.size(); ++applied) {
        QueuedEvent& e = _queue[applied];
        if (e.kind == EventKind::Key) {
            if (keyChanged[Index(e.key)]) break;
            // A repeat of the state the key already has is used up without counting as a change,
            // so key repeat never delays the queue.
            if (_keyHeld[Index(e.key)] == e.down) continue;
            keyChanged[Index(e.key)] = true;
            _keyHeld[Index(e.key)] = e.down;
            (e.down ? _keyDown : _keyUp)[Index(e.key)] = true;
        } else if (e.kind == EventKind::Text) {
            _text += e.text;
        } else if (e.kind == EventKind::Pointer) {
            // Moves are not transitions: any number may be applied in a frame, before or after the
            // down.
            if (e.phase != PointerPhase::Move) {
                if (pointerChanged) break;
                pointerChanged = true;
            }
            ApplyPointer(e.phase, e.position);
        } else {
            if (pointerChanged) break;
            // Taken before the target is looked up, so a target that is gone still uses the
            // frame's pointer change.
            pointerChanged = true;
            SceneObject* target = e.target.Get();
            if (!target) continue;
            if (e.kind == EventKind::ColliderDown) {
                SendToObject(target, &Component::OnPointerDown);
            } else {
                SendToObject(target, &Component::OnPointerUp);
                SendToObject(e.target.Get(), &Component::OnPointerUpAsButton);
            }
        }
    }
    _queue.erase(_queue.begin(), _queue.begin() + static_cast<std::ptrdiff_t>(applied));

    // Runs once after the queue, so many moves in a frame cost one pick or one router call, at the
    // last position. Without a held pointer nothing is told, so there is no hover between presses.
    if (_pointerHeld && _moved) {
        _moved = false;
        if (_uiPress) {
            if (_router) _router->PointerMove(_position);
        } else {
            UpdateWorldHover(_position);
        }
    }
}

void InputModule::ApplyPointer(PointerPhase phase, glm::vec2 position) {
    switch (phase) {
        case PointerPhase::Move:
            if (position != _position) _moved = true;
            _position = position;
            return;
        case PointerPhase::Down:
            if (_pointerHeld) {  // a second down without an up: treat as a move
                ApplyPointer(PointerPhase::Move, position);
                return;
            }
            _position = position;
            // The press does its own pick at this position, so an earlier move needs no update of
            // its own.
            _moved = false;
            _pointerHeld = _pointerDown = true;
            // Kept until the next down, so later moves and the release go to the side that took
            // the press.
            _uiPress = _router && _router->PointerDown(position);
            if (!_uiPress) {
                _pressed.Reset();
                _hovered.Reset();
                SceneObject* hit = _picker ? _picker->Pick(position) : nullptr;
                if (hit) {
                    _hovered = Ref<SceneObject>(hit);
                    // Starting out equal is what makes a release without movement count as a
                    // click.
                    _pressed = _hovered;
                    SendToObject(hit, &Component::OnPointerEnter);
                    // Fetched again through the handle, since OnPointerEnter may have destroyed
                    // the object; SendToObject ignores null.
                    SendToObject(_pressed.Get(), &Component::OnPointerDown);
                }
            }
            return;
        case PointerPhase::Up:
            // A release without a press, such as one arriving after Reset(), raises no flag and no
            // hook.
            if (!_pointerHeld) return;
            _position = position;
            _moved = false;
            _pointerHeld = false;
            _pointerUp = true;
            if (_uiPress) {
                if (_router) {
                    // The release skips the move update in Input(), so the router is given the
                    // final position here first.
                    _router->PointerMove(position);
                    _router->PointerUp(position);
                }
                return;
            }
            {
                // Leaving at the very release: the old collider hears it left, the new one hears
                // nothing, since the pointer is gone.
                Ref<SceneObject> under(_picker ? _picker->Pick(position) : nullptr);
                if (under != _hovered) {
                    Ref<SceneObject> old = _hovered;
                    _hovered = under;
                    if (SceneObject* o = old.Get()) SendToObject(o, &Component::OnPointerExit);
                }
            }
            if (SceneObject* pressed = _pressed.Get()) {
                // Decided before OnPointerUp runs, so that hook cannot change the answer. Pressing
                // A and releasing over B sends A exit and up, but no up-as-button.
                const bool over = _hovered == _pressed;
                SendToObject(pressed, &Component::OnPointerUp);
                if (over) SendToObject(_pressed.Get(), &Component::OnPointerUpAsButton);
            }
            // A lifted touch leaves no pointer behind; no exit is sent for it.
            _pressed.Reset();
            _hovered.Reset();
            return;
    }
}

// Follows the held pointer in the world, also when the press began on nothing. _hovered is updated
// before the hooks run, and the exit goes out before the enter.
void InputModule::UpdateWorldHover(glm::vec2 position) {
    SceneObject* hit = _picker ? _picker->Pick(position) : nullptr;
    Ref<SceneObject> now(hit);
    if (now == _hovered) return;
    Ref<SceneObject> old = _hovered;
    _hovered = now;
    if (SceneObject* o = old.Get()) SendToObject(o, &Component::OnPointerExit);
    if (SceneObject* o = now.Get()) SendToObject(o, &Component::OnPointerEnter);
}

void InputModule::SendToObject(SceneObject* object, void (Component::*hook)()) {
    if (!object || object->IsBeingDestroyed() || !object->ActiveInHierarchy()) return;
    // A hook may add or remove components, or destroy the object: call through handles taken first.
    const std::size_t base = _hookTargets.size();
    for (auto& c : object->Components()) _hookTargets.push_back(Ref<Component>(c.get()));
    for (std::size_t i = base; i < _hookTargets.size(); ++i) {
        Component* c = _hookTargets[i].Get();
        // Asked anew for each component, as an earlier hook may have disabled or destroyed it.
        // Components added meanwhile are not in the list and hear nothing.
        if (c && !c->IsBeingDestroyed() && c->IsActiveAndEnabled()) (c->*hook)();
    }
    _hookTargets.resize(base);
}

// ---- facade ----

namespace {
// Null without an engine, so each facade method has to test the result before using it.
InputModule* Current() {
    Engine* e = Engine::Current();
    return e ? &e->GetModule<InputModule>() : nullptr;
}
}  // namespace

bool Input::GetPointerDown() {
    auto* m = Current();
    return m && m->PointerDown();
}
bool Input::GetPointer() {
    auto* m = Current();
    return m && m->PointerHeld();
}
// In this frame GetPointer already answers false, while in the frame of the press GetPointer and
// GetPointerDown are both true.
bool Input::GetPointerUp() {
    auto* m = Current();
    return m && m->PointerUp();
}
glm::vec2 Input::PointerPosition() {
    auto* m = Current();
    return m ? m->PointerPosition() : glm::vec2(0);
}
bool Input::PressTakenByUi() {
    auto* m = Current();
    return m && m->PressTakenByUi();
}
bool Input::GetKey(Key key) {
    auto* m = Current();
    return m && m->KeyHeld(key);
}
bool Input::GetKeyDown(Key key) {
    auto* m = Current();
    return m && m->KeyDown(key);
}
bool Input::GetKeyUp(Key key) {
    auto* m = Current();
    return m && m->KeyUp(key);
}
// A view into the module's own text, which the next Input() clears: copy it to keep it longer.
std::string_view Input::TextInput() {
    auto* m = Current();
    return m ? std::string_view(m->Text()) : std::string_view();
}
void Input::InjectPointer(PointerPhase phase, glm::vec2 screenPoint) {
    if (auto* m = Current()) m->InjectPointer(phase, screenPoint);
}
void Input::InjectKey(Key key, bool down) {
    if (auto* m = Current()) m->InjectKey(key, down);
}
void Input::InjectText(std::string_view utf8) {
    if (auto* m = Current()) m->InjectText(utf8);
}
void Input::HandleSdlEvent(const void* sdlEvent) {
    if (auto* m = Current()) m->HandleSdlEvent(sdlEvent);
}
// Set on the engine that is current now; without one the call does nothing, so the engine has to
// exist first.
void Input::SetColliderPicker(IColliderPicker* picker) {
    if (auto* m = Current()) m->SetColliderPicker(picker);
}

}  // namespace mw
