/*
 * Places the active children of a rect in equal cells, filling each row from the left and the rows
 * from the top down. Setters store a value and mark the layout dirty; the work happens in Arrange,
 * which asks ColumnsFor for the column count, optionally fits the rect's height to the rows, then
 * writes anchors, size and position to each child.
 */
#include "platform/ui/grid_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/field_codec.h"
#include "platform/core/scene_object.h"
#include "platform/ui/rect_transform.h"

namespace mw {

void GridLayout::Describe(TypeBuilder<GridLayout>& t) {
    t.Property<glm::vec2>(
        "CellSize", [](const GridLayout& g) { return g.CellSize(); },
        [](GridLayout& g, glm::vec2 v) { g.SetCellSize(v); });
    t.Property<glm::vec2>(
        "Spacing", [](const GridLayout& g) { return g.Spacing(); },
        [](GridLayout& g, glm::vec2 v) { g.SetSpacing(v); });
    t.Property<int>(
        "Columns", [](const GridLayout& g) { return g.Columns(); },
        [](GridLayout& g, int v) { g.SetColumns(v); });
    t.Property<glm::vec4>(
        "Padding", [](const GridLayout& g) { return g.Padding(); },
        [](GridLayout& g, glm::vec4 v) { g.SetPadding(v); });
    t.Property<GridAlign>(
        "Alignment", [](const GridLayout& g) { return g.Alignment(); },
        [](GridLayout& g, GridAlign v) { g.SetAlignment(v); });
    t.Property<bool>(
        "FitHeight", [](const GridLayout& g) { return g.FitHeight(); },
        [](GridLayout& g, bool v) { g.SetFitHeight(v); });
}

void GridLayout::SetCellSize(glm::vec2 s) {
    _cellSize = glm::max(s, glm::vec2(0));
    MarkLayoutDirty();
}
void GridLayout::SetSpacing(glm::vec2 s) {
    _spacing = s;
    MarkLayoutDirty();
}
void GridLayout::SetColumns(int c) {
    _columns = std::max(0, c);
    MarkLayoutDirty();
}
void GridLayout::SetPadding(glm::vec4 p) {
    _padding = p;
    MarkLayoutDirty();
}
void GridLayout::SetAlignment(GridAlign a) {
    _alignment = a;
    MarkLayoutDirty();
}
void GridLayout::SetFitHeight(bool on) {
    _fitHeight = on;
    MarkLayoutDirty();
}

// A positive column count wins; zero means as many as fit. With inner width 320, cells of 100 and
// spacing 10, (320 + 10) / 110 gives 3, and the small epsilon keeps rounding from dropping an
// exact fit to 2. A step of zero or less puts all children in one row. The result is at least 1,
// because Arrange divides by it.
int GridLayout::ColumnsFor(int childCount) const {
    if (_columns > 0) return _columns;
    RectTransform* rt = Rect();
    const float inner = (rt ? rt->Size().x : 0) - _padding.x - _padding.y;
    const float step = _cellSize.x + _spacing.x;
    int fit = step > 0 ? static_cast<int>(std::floor((inner + _spacing.x) / step + 1e-4f)) : childCount;
    return std::max(1, fit);
}

void GridLayout::Arrange() {
    RectTransform* rt = Rect();
    if (!rt) return;
    int n = 0;
    // This filter must match the one in the placing loop, or the rows and the centring would be
    // worked out for a different set of children.
    for (Transform* child : rt->Children())
        if (child->Owner().ActiveSelf() && !child->Owner().IsBeingDestroyed() && RectTransform::Of(child))
            ++n;
    const int cols = ColumnsFor(n);
    // Rounds up: 7 children in 3 columns take 3 rows, and no children take none, leaving a fitted
    // height of padding alone.
    const int rows = (n + cols - 1) / cols;

    if (_fitHeight) {
        const float height = _padding.z + _padding.w + static_cast<float>(rows) * _cellSize.y +
                             static_cast<float>(std::max(0, rows - 1)) * _spacing.y;
        const glm::vec2 size = rt->Size();
        if (std::abs(size.y - height) > 1e-4f) rt->SetSize({size.x, height});
    }

    const float inner = rt->Size().x - _padding.x - _padding.y;
    // Centring uses the widest row, so 2 children in 4 columns are centred as 2 cells. A shorter
    // last row still starts at the block's left edge.
    const int used = std::min(n, cols);
    const float blockWidth =
        static_cast<float>(used) * _cellSize.x + static_cast<float>(std::max(0, used - 1)) * _spacing.x;
    const float offsetX = _alignment == GridAlign::UpperCenter ? (inner - blockWidth) * 0.5f : 0.0f;

    int i = 0;
    for (Transform* child : rt->Children()) {
        auto* c = RectTransform::Of(child);
        if (!c || !child->Owner().ActiveSelf() || child->Owner().IsBeingDestroyed()) continue;
        const int col = i % cols;
        const int row = i / cols;
        ++i;
        const glm::vec2 pivot = c->Pivot();
        // Measured from the parent's top left corner with y up, hence the negated y. A 100 by 50
        // cell with a central pivot, no padding and spacing 10 puts the second child at (160,
        // -25).
        const glm::vec2 pos{_padding.x + offsetX + static_cast<float>(col) * (_cellSize.x + _spacing.x) +
                                _cellSize.x * pivot.x,
                            -(_padding.z + static_cast<float>(row) * (_cellSize.y + _spacing.y) +
                              _cellSize.y * (1 - pivot.y))};
        // Values are written only when they differ, since such writes count as layout changes.
        if (c->AnchorMin() != glm::vec2(0, 1) || c->AnchorMax() != glm::vec2(0, 1))
            c->SetAnchors({0, 1}, {0, 1});
        if (c->SizeDelta() != _cellSize) c->SetSizeDelta(_cellSize);
        if (c->AnchoredPosition() != pos) c->SetAnchoredPosition(pos);
    }
}

}  // namespace mw
