/*
 * Scrolls a content element within a viewport by dragging, coasting or setting a normalized
 * position. Each move measures the content's bounds in viewport space, picks a shift there, and
 * ShiftContent converts it to the content's parent space and adds it to the anchored position.
 * BeginDrag, Drag and EndDrag follow the pointer; during a drag SampleVelocity turns the movement
 * gathered since its last call into a velocity, which Coast uses up after release.
 */
#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/field_codec.h"
#include "platform/ui/canvas_system.h"

namespace mw {

namespace {
constexpr float kStopSpeed = 1;  // viewport units per second below which coasting ends
}

void ScrollView::Describe(TypeBuilder<ScrollView>& t) {
    t.Field("Content", &ScrollView::_content);
    t.Field("Viewport", &ScrollView::_viewport);
    t.Field("Horizontal", &ScrollView::_horizontal);
    t.Field("Vertical", &ScrollView::_vertical);
    t.Field("Inertia", &ScrollView::_inertia);
    t.Property<float>(
         "DecelerationRate", [](const ScrollView& s) { return s.DecelerationRate(); },
         [](ScrollView& s, float v) { s.SetDecelerationRate(v); })
        .Range(0, 1);
    t.Field("ClipContent", &ScrollView::_clip);
}

RectTransform* ScrollView::Viewport() const {
    // Without a viewport of its own, the view scrolls within its own rectangle.
    if (RectTransform* v = _viewport.Get()) return v;
    return Rect();
}

void ScrollView::SetDecelerationRate(float r) {
    _decelerationRate = std::clamp(std::isfinite(r) ? r : 0.135f, 0.0f, 1.0f);
}

ScrollView::Bounds ScrollView::ComputeBounds() const {
    Bounds b;
    RectTransform* vp = Viewport();
    RectTransform* content = Content();
    if (!vp || !content) return b;
    b.view = vp->LocalRect();
    // Corners go through world space, so content that is scaled or rotated relative to the
    // viewport still gets a correct axis-aligned box.
    const glm::mat4 toView = glm::inverse(vp->LocalToWorld()) * content->LocalToWorld();
    const UiRect r = content->LocalRect();
    const glm::vec2 corners[4] = {r.min, {r.min.x, r.max.y}, r.max, {r.max.x, r.min.y}};
    // Starts from a real corner; starting from zero would stretch the box to include the
    // viewport's origin.
    b.content.min = b.content.max = glm::vec2(toView * glm::vec4(corners[0], 0, 1));
    for (const glm::vec2& c : corners) {
        const glm::vec2 p(toView * glm::vec4(c, 0, 1));
        b.content.min = glm::min(b.content.min, p);
        b.content.max = glm::max(b.content.max, p);
    }
    b.valid = true;
    return b;
}

glm::vec2 ScrollView::NormalizedPosition() const {
    System().EnsureLayout();
    const Bounds b = ComputeBounds();
    // (0, 1) means left and top, which is also what an axis with nothing hidden reports.
    if (!b.valid) return {0, 1};
    const glm::vec2 hidden = b.content.Size() - b.view.Size();
    glm::vec2 n{0, 1};
    // With a view of 0..100 and content 300 high whose bottom is at -200, 200 is hidden and the
    // result is 200 / 200 = 1, the top.
    for (int axis = 0; axis < 2; ++axis)
        if (hidden[axis] > 1e-3f) n[axis] = (b.view.min[axis] - b.content.min[axis]) / hidden[axis];
    return n;
}

void ScrollView::SetNormalizedPosition(glm::vec2 position) {
    System().EnsureLayout();
    // Drops leftover speed, or coasting would carry the content away from the position just set.
    _velocity = glm::vec2(0);
    const Bounds b = ComputeBounds();
    if (!b.valid) return;
    const glm::vec2 hidden = b.content.Size() - b.view.Size();
    glm::vec2 delta(0);
    for (int axis = 0; axis < 2; ++axis) {
        if (hidden[axis] <= 1e-3f) continue;
        const float n = std::clamp(std::isfinite(position[axis]) ? position[axis] : 0.0f, 0.0f, 1.0f);
        // Inverse of NormalizedPosition: with 200 hidden, a view minimum of 0 and n = 0.25, the
        // content's minimum edge goes to -50.
        delta[axis] = (b.view.min[axis] - n * hidden[axis]) - b.content.min[axis];
    }
    ShiftContent(delta);
}

void ScrollView::SetHorizontalNormalizedPosition(float x) {
    SetNormalizedPosition({x, NormalizedPosition().y});
}
void ScrollView::SetVerticalNormalizedPosition(float y) {
    SetNormalizedPosition({NormalizedPosition().x, y});
}

void ScrollView::ShiftContent(glm::vec2 delta) {
    RectTransform* vp = Viewport();
    RectTransform* content = Content();
    if (!vp || !content || delta == glm::vec2(0)) return;
    // A w of 0 makes this a direction, so only rotation and scale apply. The way through world
    // space is needed because the content's parent need not be the viewport.
    const glm::vec3 worldDelta(vp->LocalToWorld() * glm::vec4(delta, 0, 0));
    glm::vec2 parentDelta(worldDelta);
    if (Transform* parent = content->Parent())
        parentDelta = glm::vec2(parent->WorldToLocal() * glm::vec4(worldDelta, 0));
    content->SetAnchoredPosition(content->AnchoredPosition() + parentDelta);
}

// Returns the shift made, in viewport units, which can differ from the one asked for; Drag and
// Coast rely on that.
glm::vec2 ScrollView::MoveContent(glm::vec2 delta) {
    if (!_horizontal) delta.x = 0;
    if (!_vertical) delta.y = 0;
    const Bounds b = ComputeBounds();
    if (!b.valid) return glm::vec2(0);
    const glm::vec2 hidden = b.content.Size() - b.view.Size();
    glm::vec2 target = b.content.min + delta;
    for (int axis = 0; axis < 2; ++axis) {
        if (hidden[axis] > 0) {
            // With 200 hidden and a view minimum of 0, the content's edge may lie in -200..0: from
            // -50, a delta of 80 aims at 30, stops at 0 and moves 50.
            target[axis] = std::clamp(target[axis], b.view.min[axis] - hidden[axis], b.view.min[axis]);
        } else {
            // Content that fits sits at the left / top.
            target[axis] = axis == 0 ? b.view.min.x : b.view.max.y - b.content.Size().y;
        }
    }
    glm::vec2 moved = target - b.content.min;
    // Masked a second time because the clamp or the snap above can call for a shift on a locked
    // axis even when its delta is 0.
    if (!_horizontal) moved.x = 0;
    if (!_vertical) moved.y = 0;
    ShiftContent(moved);
    return moved;
}

glm::vec2 ScrollView::ScreenToViewportDelta(glm::vec2 screenDelta) const {
    RectTransform* vp = Viewport();
    if (!vp) return glm::vec2(0);
    return glm::vec2(glm::inverse(vp->LocalToWorld()) * glm::vec4(screenDelta, 0, 0));
}

void ScrollView::BeginDrag(glm::vec2 screenPoint) {
    _dragging = true;
    _lastPointer = screenPoint;
    _velocity = glm::vec2(0);
    _pendingDrag = glm::vec2(0);
}

void ScrollView::Drag(glm::vec2 screenPoint) {
    if (!_dragging) return;
    const glm::vec2 delta = ScreenToViewportDelta(screenPoint - _lastPointer);
    _lastPointer = screenPoint;
    // Gathers the movement made, not the movement asked for, so pulling against an edge builds up
    // no speed.
    _pendingDrag += MoveContent(delta);
}

void ScrollView::SampleVelocity(float unscaledDelta) {
    if (!_dragging || unscaledDelta <= 0) return;
    const glm::vec2 now = _pendingDrag / unscaledDelta;
    // Smooths the samples: a step of 0.02 s weighs 0.2, so a sample of 500 lifts the speed from 0
    // to 100, and steps of 0.1 s or more take the sample whole. Holding the pointer still gives
    // samples of 0, which wear the speed down before release.
    _velocity += (now - _velocity) * std::min(1.0f, unscaledDelta * 10);
    _pendingDrag = glm::vec2(0);
}

void ScrollView::EndDrag() {
    _dragging = false;
    if (!_inertia) _velocity = glm::vec2(0);
}

void ScrollView::Coast(float unscaledDelta) {
    if (_dragging || unscaledDelta <= 0) return;
    // The rate is the share of speed kept per second, so the slowdown doesn't depend on the frame
    // rate: two steps of 0.5 s equal one of 1 s. A rate of 0 stops at once and 1 never slows.
    _velocity *= std::pow(_decelerationRate, unscaledDelta);
    if (glm::length(_velocity) < kStopSpeed) {
        _velocity = glm::vec2(0);
        return;
    }
    const glm::vec2 wanted = _velocity * unscaledDelta;
    const glm::vec2 moved = MoveContent(wanted);
    // An axis that moved otherwise than wanted has met an edge or is locked, and loses its speed;
    // the other axis coasts on.
    for (int axis = 0; axis < 2; ++axis)
        if (std::abs(moved[axis] - wanted[axis]) > 1e-4f) _velocity[axis] = 0;
}

}  // namespace mw
