#pragma once
// VerticalLayout: stacks its active children from the top down, each keeping its own height and
// stretched across the width inside the padding. A child that is itself a layout (a grid that fits
// its rows) is arranged first, so the stack sees its height of this frame. With FitHeight the
// stack's own height follows its children (scroll-view content made of headers and grids).
#include <glm/vec4.hpp>

#include "platform/ui/ui_component.h"

namespace mw {

class VerticalLayout : public UiComponent {
    MW_COMPONENT(VerticalLayout, UiComponent)

  public:
    static void Describe(TypeBuilder<VerticalLayout>& t);
    std::uint8_t Roles() const override { return kUiLayout; }

    float Spacing() const { return _spacing; }
    void SetSpacing(float s);
    // (left, right, top, bottom), canvas units.
    glm::vec4 Padding() const { return _padding; }
    void SetPadding(glm::vec4 p);
    bool FitHeight() const { return _fitHeight; }
    void SetFitHeight(bool on);

    void Arrange() override;

  private:
    float _spacing = 0;
    glm::vec4 _padding{0};
    bool _fitHeight = false;
};

}  // namespace mw
