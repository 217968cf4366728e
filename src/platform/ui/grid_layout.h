#pragma once
// GridLayout: places its active children in a grid of equal cells, left to right then top to bottom,
// starting at the top-left inside the padding. Children get top-left anchors and the cell size; their
// own anchors, sizes and anchored positions are overwritten at each layout. With FitHeight the grid's
// own height grows or shrinks to its rows (handy as scroll-view content).
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/ui/ui_component.h"

namespace mw {

enum class GridAlign : std::uint8_t { UpperLeft, UpperCenter };

class GridLayout : public UiComponent {
    MW_COMPONENT(GridLayout, UiComponent)

  public:
    static void Describe(TypeBuilder<GridLayout>& t);
    std::uint8_t Roles() const override { return kUiLayout; }

    glm::vec2 CellSize() const { return _cellSize; }
    void SetCellSize(glm::vec2 s);
    glm::vec2 Spacing() const { return _spacing; }
    void SetSpacing(glm::vec2 s);
    // Fixed column count; 0 fits as many as the width allows (at least one).
    int Columns() const { return _columns; }
    void SetColumns(int c);
    // (left, right, top, bottom), canvas units.
    glm::vec4 Padding() const { return _padding; }
    void SetPadding(glm::vec4 p);
    GridAlign Alignment() const { return _alignment; }
    void SetAlignment(GridAlign a);
    bool FitHeight() const { return _fitHeight; }
    void SetFitHeight(bool on);

    // Columns actually used for `childCount` children in the current width.
    int ColumnsFor(int childCount) const;
    void Arrange() override;

  private:
    glm::vec2 _cellSize{100, 100};
    glm::vec2 _spacing{0, 0};
    int _columns = 0;
    glm::vec4 _padding{0};
    GridAlign _alignment = GridAlign::UpperLeft;
    bool _fitHeight = false;
};

template <>
struct EnumNames<GridAlign> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"UpperLeft", "UpperCenter"};
    static constexpr long long values[] = {0, 1};
};

}  // namespace mw
