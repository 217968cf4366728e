#pragma once
// UIGroup: alpha, interactable and blocks-input flags over an element and everything under it.
// Nested groups multiply their alphas and AND their flags. Interactable off disables the buttons,
// toggles, text fields and scroll views beneath; blocks input off makes every graphic beneath
// transparent to presses, so they reach whatever lies under (another canvas element or the world).
#include "platform/ui/ui_component.h"

namespace mw {

class UIGroup : public UiComponent {
    MW_COMPONENT(UIGroup, UiComponent)

  public:
    static void Describe(TypeBuilder<UIGroup>& t);
    std::uint8_t Roles() const override { return kUiGroup; }

    float Alpha() const { return _alpha; }
    // Clamped to [0, 1].
    void SetAlpha(float alpha);
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on);
    bool BlocksInput() const { return _blocksInput; }
    void SetBlocksInput(bool on);

  private:
    float _alpha = 1;
    bool _interactable = true;
    bool _blocksInput = true;
};

}  // namespace mw
