/*
 * Exposes a graphic's colour and raycast flag as fields, and turns an element's local rectangles
 * into screen-space commands using its world matrix and the press feedback.
 */
#include "platform/ui/graphic.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/field_codec.h"

namespace mw {

void Graphic::Describe(TypeBuilder<Graphic>& t) {
    t.Field("Color", &Graphic::_color);
    t.Field("RaycastTarget", &Graphic::_raycastTarget);
}

CanvasCommand CanvasEmitContext::Place(glm::vec2 localMin, glm::vec2 localMax) const {
    const glm::mat4& m = *world;
    const glm::vec2 axisX(m[0]);
    const glm::vec2 axisY(m[1]);
    const glm::vec2 center = glm::vec2(m * glm::vec4((localMin + localMax) * 0.5f, 0, 1));
    CanvasCommand cmd;
    cmd.center = feedbackOffset + center * feedbackScale;
    // Axis lengths carry the scale: a width of 10 under an x axis of length 2 and feedback 0.5
    // stays 10.
    cmd.size = (localMax - localMin) * glm::vec2(glm::length(axisX), glm::length(axisY)) * feedbackScale;
    cmd.rotation = std::atan2(axisX.y, axisX.x);
    cmd.clip = clip;
    return cmd;
}

glm::vec2 CanvasEmitContext::PixelScale() const {
    const glm::mat4& m = *world;
    return glm::vec2(glm::length(glm::vec2(m[0])), glm::length(glm::vec2(m[1]))) * feedbackScale;
}

}  // namespace mw
