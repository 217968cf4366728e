/*
 * Arranges children in one walk, with y as the running distance from the top edge, and takes its
 * own height from the final y if asked. The properties go through the setters, so a value set by
 * the registry marks the layout dirty just as a call from code does.
 */
#include "platform/ui/vertical_layout.h"

#include <cmath>

#include "platform/core/field_codec.h"
#include "platform/core/scene_object.h"
#include "platform/ui/rect_transform.h"

namespace mw {

void VerticalLayout::Describe(TypeBuilder<VerticalLayout>& t) {
    t.Property<float>(
        "Spacing", [](const VerticalLayout& v) { return v.Spacing(); },
        [](VerticalLayout& v, float s) { v.SetSpacing(s); });
    t.Property<glm::vec4>(
        "Padding", [](const VerticalLayout& v) { return v.Padding(); },
        [](VerticalLayout& v, glm::vec4 p) { v.SetPadding(p); });
    t.Property<bool>(
        "FitHeight", [](const VerticalLayout& v) { return v.FitHeight(); },
        [](VerticalLayout& v, bool on) { v.SetFitHeight(on); });
}

void VerticalLayout::SetSpacing(float s) {
    _spacing = s;
    MarkLayoutDirty();
}
void VerticalLayout::SetPadding(glm::vec4 p) {
    _padding = p;
    MarkLayoutDirty();
}
void VerticalLayout::SetFitHeight(bool on) {
    _fitHeight = on;
    MarkLayoutDirty();
}

void VerticalLayout::Arrange() {
    RectTransform* rt = Rect();
    if (!rt) return;
    // A child that fails this test takes up neither height nor spacing.
    const auto shown = [](Transform* child) {
        return child->Owner().ActiveSelf() && !child->Owner().IsBeingDestroyed() && RectTransform::Of(child);
    };
    float y = _padding.z;
    int n = 0;
    for (Transform* child : rt->Children()) {
        if (!shown(child)) continue;
        auto* c = RectTransform::Of(child);
        // Nested layouts must run before the child's size is read below, as they may change it.
        for (auto& owned : child->Owner().Components())
            if (UiComponent* ui = UiComponent::Of(owned.get());
                ui && ui->Enabled() && (ui->Roles() & kUiLayout) != 0)
                ui->Arrange();
        if (n++ > 0) y += _spacing;
        const glm::vec2 pivot = c->Pivot();
        // Measured before the anchors change, because with both vertical anchors at the top the
        // size delta's y is the height itself and has to be given this value.
        const float h = c->Size().y;
        const glm::vec2 sizeDelta{-(_padding.x + _padding.y), c->SizeDelta().y};
        if (c->AnchorMin() != glm::vec2(0, 1) || c->AnchorMax() != glm::vec2(1, 1)) {
            c->SetAnchors({0, 1}, {1, 1});
            c->SetSizeDelta({sizeDelta.x, h});
        } else if (c->SizeDelta() != sizeDelta) {
            c->SetSizeDelta(sizeDelta);
        }
        // With left 10, right 30 and pivot 0.5, x is 10 - 40 * 0.5 = -10, the padded area's centre
        // relative to the parent's. The y is negative because the stack grows downwards from the
        // top anchor.
        const glm::vec2 pos{_padding.x - (_padding.x + _padding.y) * pivot.x, -y - h * (1 - pivot.y)};
        if (c->AnchoredPosition() != pos) c->SetAnchoredPosition(pos);
        y += h;
    }
    if (_fitHeight) {
        // Spacing is added only between children, so none trails here; with no children shown the
        // height is top plus bottom padding.
        const float height = y + _padding.w;
        const glm::vec2 size = rt->Size();
        if (std::abs(size.y - height) > 1e-4f) rt->SetSize({size.x, height});
    }
}

}  // namespace mw
