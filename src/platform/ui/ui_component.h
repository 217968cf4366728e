#pragma once
// Base of the canvas's own components. The canvas recognises them by role while it walks a tree, so a
// frame's layout costs one cast per component rather than one per kind.
#include <cstdint>

#include "platform/core/component.h"

namespace mw {

class CanvasSystem;
class RectTransform;

enum UiRole : std::uint8_t {
    kUiGroup = 1,
    kUiLayout = 2,
    kUiScroll = 4,
    kUiSelectable = 8,
    kUiGraphic = 16,
};

class UiComponent : public Component {
  public:
    UiComponent() { AddKind(kKindUi); }
    // The component as a UiComponent, or nullptr; no dynamic_cast.
    static UiComponent* Of(Component* c) {
        return c && c->HasKind(kKindUi) ? static_cast<UiComponent*>(c) : nullptr;
    }
    virtual std::uint8_t Roles() const = 0;
    // The object's RectTransform, or nullptr when its Transform is a plain one (the element is then
    // ignored by the canvas, with one warning).
    RectTransform* Rect() const;

    // Layouts (kUiLayout): places the children; run by the canvas for this element before its
    // children are laid out (and by a layout above it that needs this one's size first).
    virtual void Arrange() {}

  protected:
    CanvasSystem& System() const;
    // Layout-affecting changes: relayout before the next query or draw.
    void MarkLayoutDirty() const;

  private:
    mutable CanvasSystem* _system = nullptr;
};

}  // namespace mw
