#include "platform/ui/button.h"

#include "platform/core/field_codec.h"

namespace mw {

void Button::Describe(TypeBuilder<Button>& t) {}

void Button::Click() {
    if (IsInteractable()) OnClick.Raise();
}

}  // namespace mw
