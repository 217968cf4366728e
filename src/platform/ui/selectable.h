#pragma once
// Selectable: the shared part of the canvas's press receivers (Button, Toggle, TextField): the
// interactable flag and the press feedback. Feedback is drawn, not written: a tint multiplies the
// target graphic's colour and a press scale shrinks the element's drawing about its centre, so tweens
// of colour and scale are never fought over.
#include "platform/core/color.h"
#include "platform/core/ref.h"
#include "platform/ui/ui_component.h"

namespace mw {

class Graphic;

enum class PressFeedback : std::uint8_t { None, Tint, Scale };

class Selectable : public UiComponent {
  public:
    using Super = UiComponent;
    static void Describe(TypeBuilder<Selectable>& t);
    std::uint8_t Roles() const override { return kUiSelectable; }

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on) {
        _interactable = on;
        MarkLayoutDirty();
    }
    // Its own flag, enabled and active, and every group above it interactable.
    bool IsInteractable() const;

    PressFeedback Feedback() const { return _feedback; }
    void SetFeedback(PressFeedback f) {
        _feedback = f;
        MarkLayoutDirty();
    }
    // The graphic tinted; nullptr means the first graphic on this object.
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* g);

    Color PressedColor() const { return _pressedColor; }
    void SetPressedColor(const Color& c) {
        _pressedColor = c;
        MarkLayoutDirty();
    }
    Color DisabledColor() const { return _disabledColor; }
    void SetDisabledColor(const Color& c) {
        _disabledColor = c;
        MarkLayoutDirty();
    }
    float PressedScale() const { return _pressedScale; }
    void SetPressedScale(float s) {
        _pressedScale = s;
        MarkLayoutDirty();
    }

    // Held down by the pointer, and the pointer is over it.
    bool IsPressed() const { return _pressed; }

    // The feedback for the current state (white / 1 when none applies).
    Color CurrentTint(bool groupsInteractable) const;
    float CurrentScale(bool groupsInteractable) const;

  protected:
    friend class CanvasSystem;
    // A press began on it (interactable only).
    virtual void HandlePressDown() {}
    // Released over it after a press that began on it (interactable only).
    virtual void HandleClick() = 0;

    bool _interactable = true;
    PressFeedback _feedback = PressFeedback::Tint;
    Ref<Graphic> _targetGraphic;
    Color _pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color _disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float _pressedScale = 0.95f;
    bool _pressed = false;
};

template <>
struct EnumNames<PressFeedback> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"None", "Tint", "Scale"};
    static constexpr long long values[] = {0, 1, 2};
};

}  // namespace mw
