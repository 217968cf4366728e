#pragma once
// ScrollView: drags its content rectangle inside a viewport rectangle (its own by default) along the
// enabled axes, keeps it from leaving the viewport, optionally coasts after a release (inertia, on the
// unscaled clock), and clips everything under it to the viewport.
//
// Normalised position: 0 shows the content's left / bottom edge, 1 its right / top edge (so a vertical
// list scrolled to the top reads 1). An axis on which the content is no larger than the viewport reads
// 0 horizontally and 1 vertically, and setting it does nothing.
#include <glm/vec2.hpp>

#include "platform/core/ref.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_component.h"

namespace mw {

class ScrollView : public UiComponent {
    MW_COMPONENT(ScrollView, UiComponent)

  public:
    static void Describe(TypeBuilder<ScrollView>& t);
    std::uint8_t Roles() const override { return kUiScroll; }

    RectTransform* Content() const { return _content.Get(); }
    void SetContent(RectTransform* content) { _content = Ref<RectTransform>(content); }
    // The viewport, or this element when none is set.
    RectTransform* Viewport() const;
    void SetViewport(RectTransform* viewport) { _viewport = Ref<RectTransform>(viewport); }
    bool Horizontal() const { return _horizontal; }
    void SetHorizontal(bool on) { _horizontal = on; }
    bool Vertical() const { return _vertical; }
    void SetVertical(bool on) { _vertical = on; }
    bool Inertia() const { return _inertia; }
    void SetInertia(bool on) { _inertia = on; }
    // Fraction of the velocity left after one second of coasting.
    float DecelerationRate() const { return _decelerationRate; }
    void SetDecelerationRate(float r);
    bool ClipContent() const { return _clip; }
    void SetClipContent(bool on) { _clip = on; }

    glm::vec2 NormalizedPosition() const;
    // Each axis clamped to [0, 1]; stops any coasting.
    void SetNormalizedPosition(glm::vec2 position);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x);
    void SetVerticalNormalizedPosition(float y);

    // Content velocity in viewport units per second while coasting.
    glm::vec2 Velocity() const { return _velocity; }
    bool IsDragging() const { return _dragging; }

  private:
    friend class CanvasSystem;
    struct Bounds {
        UiRect view, content;  // both in the viewport's local space
        bool valid = false;
    };
    Bounds ComputeBounds() const;
    // Moves the content by `delta` viewport units (enabled axes only), kept inside the limits.
    // Returns the move made, which differs from `delta` where a limit was reached.
    glm::vec2 MoveContent(glm::vec2 delta);
    // Moves the content by a viewport-space offset with no limits.
    void ShiftContent(glm::vec2 delta);
    glm::vec2 ScreenToViewportDelta(glm::vec2 screenDelta) const;

    void BeginDrag(glm::vec2 screenPoint);
    void Drag(glm::vec2 screenPoint);
    void EndDrag();
    // Once a frame while dragging: the release velocity follows the recent motion.
    void SampleVelocity(float unscaledDelta);
    void Coast(float unscaledDelta);

    Ref<RectTransform> _content;
    Ref<RectTransform> _viewport;
    bool _horizontal = false;
    bool _vertical = true;
    bool _inertia = true;
    float _decelerationRate = 0.135f;
    bool _clip = true;

    bool _dragging = false;
    glm::vec2 _lastPointer{0};
    glm::vec2 _velocity{0};
    glm::vec2 _pendingDrag{0};  // viewport units moved since the last velocity sample
};

}  // namespace mw
