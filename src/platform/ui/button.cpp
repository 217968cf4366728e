/*
 * An accepted click goes first to the one listener shared by all buttons, then to this button's
 * OnClick; Click() joins the same path after checking IsInteractable().
 */
#include "platform/ui/button.h"

#include "platform/core/field_codec.h"

namespace mw {

namespace {
Button::PressListener& Listener() {
    static Button::PressListener listener;
    return listener;
}
}  // namespace

void Button::Describe(TypeBuilder<Button>& t) {}

void Button::SetPressListener(PressListener listener) {
    Listener() = std::move(listener);
}

void Button::HandleClick() {
    if (const PressListener& listener = Listener()) listener(*this);
    OnClick.Raise();
}

void Button::Click() {
    if (IsInteractable()) HandleClick();
}

}  // namespace mw
