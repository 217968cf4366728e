/*
 * Stores a group's alpha and flags and marks the layout dirty whenever one is set. Loaded fields
 * go through the same setters as code, so the alpha limits hold for them too.
 */
#include "platform/ui/ui_group.h"

#include <algorithm>
#include <cmath>

#include "platform/core/field_codec.h"

namespace mw {

void UIGroup::Describe(TypeBuilder<UIGroup>& t) {
    t.Property<float>(
         "Alpha", [](const UIGroup& g) { return g.Alpha(); }, [](UIGroup& g, float v) { g.SetAlpha(v); })
        .Range(0, 1);
    t.Property<bool>(
        "Interactable", [](const UIGroup& g) { return g.Interactable(); },
        [](UIGroup& g, bool v) { g.SetInteractable(v); });
    t.Property<bool>(
        "BlocksInput", [](const UIGroup& g) { return g.BlocksInput(); },
        [](UIGroup& g, bool v) { g.SetBlocksInput(v); });
}

void UIGroup::SetAlpha(float alpha) {
    // std::clamp would let NaN through, so non-finite values become 0 first: infinity gives 0,
    // while 1.5 gives 1.
    _alpha = std::clamp(std::isfinite(alpha) ? alpha : 0.0f, 0.0f, 1.0f);
    MarkLayoutDirty();
}
void UIGroup::SetInteractable(bool on) {
    _interactable = on;
    MarkLayoutDirty();
}
void UIGroup::SetBlocksInput(bool on) {
    _blocksInput = on;
    MarkLayoutDirty();
}

}  // namespace mw
