#pragma once
// Button: raises OnClick when a press that began on it is released over it, if it is interactable
// then. A drag that a scroll view takes over cancels the click.
#include <functional>

#include "platform/core/event.h"
#include "platform/ui/selectable.h"

namespace mw {

class Button : public Selectable {
    MW_COMPONENT(Button, Selectable)

  public:
    static void Describe(TypeBuilder<Button>& t);

    Event<> OnClick;

    // Raises OnClick as a press would, if interactable (automation, keyboard shortcuts).
    void Click();

    // Heard by every accepted press of every button, before its own OnClick (the game's press
    // sound lives there, so no screen has to remember it). One listener; empty clears it.
    using PressListener = std::function<void(Button&)>;
    static void SetPressListener(PressListener listener);

  protected:
    void HandleClick() override;
};

}  // namespace mw
