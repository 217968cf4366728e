#pragma once
// Graphic: a drawn element (Image, Label). It has a colour, and a raycast-target flag: only graphics
// with it set are found by presses, which then go to the nearest receiver (button, toggle, text field,
// scroll view) on the graphic's object or above it. A graphic found by a press takes it even when no
// receiver wants it, so the world beneath never sees it.
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/color.h"
#include "platform/ui/canvas_draw_list.h"
#include "platform/ui/ui_component.h"

namespace mw {

// Everything a graphic needs to put its quads on the screen; built by the canvas for each element.
struct CanvasEmitContext {
    const glm::mat4* world = nullptr;  // the element's local-to-world (world = screen pixels)
    float alpha = 1;                   // product of the groups above
    Color tint = Color::White();       // press / disabled feedback of a button using this graphic
    glm::vec2 feedbackOffset{0};       // press scale of enclosing buttons: p' = offset + p × scale
    float feedbackScale = 1;
    glm::vec4 clip{0};  // screen clip; zero size is none
    CanvasDrawList* list = nullptr;

    // A command for the local rectangle [min, max] of the element, with centre, size, rotation and
    // clip filled in; the caller sets colour and texture and pushes it.
    CanvasCommand Place(glm::vec2 localMin, glm::vec2 localMax) const;
    // Screen pixels per local unit along x and y.
    glm::vec2 PixelScale() const;
};

class Graphic : public UiComponent {
  public:
    using Super = UiComponent;
    static void Describe(TypeBuilder<Graphic>& t);

    std::uint8_t Roles() const override { return kUiGraphic; }

    Color GetColor() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    // The colour's alpha (what alpha tweens drive).
    float Alpha() const { return _color.a; }
    void SetAlpha(float a) { _color.a = a; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }

    // Appends this graphic's commands. Called by the canvas while it builds the draw list.
    virtual void Emit(const CanvasEmitContext& ctx) = 0;

  protected:
    Color _color = Color::White();
    bool _raycastTarget = true;

  private:
    friend class CanvasSystem;
    Color _tint = Color::White();
    std::uint64_t _tintStamp = 0;  // layout pass that set _tint; older passes mean no tint
};

}  // namespace mw
