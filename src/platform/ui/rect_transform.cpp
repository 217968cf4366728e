/*
 * Works out an element's size and position from its anchors, pivot and size delta, and keeps the
 * anchored position in step with the Transform's local position. The anchor, pivot and size
 * setters first fold back a position written from outside, then change their field, sync the local
 * position and mark the layout dirty. Size uses the value stored by the latest layout while its
 * stamp is current and otherwise walks up the parents. Screen queries bring the layout up to date
 * first. On a root canvas object, the canvas decides size and pose instead.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_system.h"

namespace mw {

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    t.Field("AnchorMin", &RectTransform::_anchorMin);
    t.Field("AnchorMax", &RectTransform::_anchorMax);
    t.Field("Pivot", &RectTransform::_pivot);
    t.Field("SizeDelta", &RectTransform::_sizeDelta);
    t.Property<glm::vec2>(
        "AnchoredPosition", [](const RectTransform& r) { return r.AnchoredPosition(); },
        [](RectTransform& r, glm::vec2 v) { r.SetAnchoredPosition(v); });
}

void RectTransform::OnCreate() {
    MarkLayoutDirty();
}

glm::vec2 RectTransform::AnchoredPosition() const {
    FoldBack();
    return _anchoredPosition;
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
    // Must run before the anchor changes: an outside move is measured from the reference point of
    // the old anchors, and folding later would subtract the wrong one. The other setters below
    // that fold back keep the same order.
    FoldBack();
    _anchorMin = v;
    SyncLocal();
    MarkLayoutDirty();
}
void RectTransform::SetAnchorMax(glm::vec2 v) {
    FoldBack();
    _anchorMax = v;
    SyncLocal();
    MarkLayoutDirty();
}
void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    FoldBack();
    _anchorMin = min;
    _anchorMax = max;
    SyncLocal();
    MarkLayoutDirty();
}
void RectTransform::SetPivot(glm::vec2 v) {
    FoldBack();
    _pivot = v;
    SyncLocal();
    MarkLayoutDirty();
}
void RectTransform::SetSizeDelta(glm::vec2 v) {
    FoldBack();
    _sizeDelta = v;
    SyncLocal();
    MarkLayoutDirty();
}
// No fold-back here, because the new value replaces whatever an outside write had moved the
// element to.
void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    _anchoredPosition = v;
    SyncLocal();
    MarkLayoutDirty();
}

CanvasSystem& RectTransform::System() const {
    if (!_system) _system = &GetEngine().GetModule<CanvasSystem>();
    return *_system;
}

// A nested canvas gives nullptr, so its element is sized and placed by its anchors like any other.
Canvas* RectTransform::RootCanvas() const {
    Canvas* c = _rootCanvas.Get();
    return c && c->IsRoot() ? c : nullptr;
}

glm::vec2 RectTransform::Size() const {
    if (_sizeStamp != 0 && _sizeStamp == System().SizeStamp()) return _size;
    if (Canvas* c = RootCanvas()) return c->Size();
    const RectTransform* parent = Of(Parent());
    const glm::vec2 parentSize = parent ? parent->Size() : glm::vec2(0);
    // A parent of 800x600 with anchors (0, 0) to (1, 0.5) and a size delta of (-20, 10) gives
    // 780x310.
    return parentSize * (_anchorMax - _anchorMin) + _sizeDelta;
}

void RectTransform::SetSize(glm::vec2 size) {
    // Size grows one for one with the size delta whatever the anchors, so adding the difference is
    // enough.
    SetSizeDelta(_sizeDelta + (size - Size()));
}

UiRect RectTransform::LocalRect() const {
    const glm::vec2 size = Size();
    const glm::vec2 min = -_pivot * size;
    return {min, min + size};
}

glm::vec2 RectTransform::AnchorReference() const {
    const RectTransform* parent = Of(Parent());
    return parent ? AnchorReference(parent->Size()) : glm::vec2(0);
}

glm::vec2 RectTransform::AnchorReference(glm::vec2 parentSize) const {
    const RectTransform* parent = Of(Parent());
    if (!parent) return glm::vec2(0);
    // The same arithmetic as the parent's LocalRect, so both roads give the very same floats.
    const glm::vec2 min = -parent->_pivot * parentSize;
    const glm::vec2 max = min + parentSize;
    // For a parent 200 wide with pivot 0.5, min is -100; anchors 0 to 1 and an own pivot of 0.25
    // put the reference at -50.
    return min + (max - min) * (_anchorMin + (_anchorMax - _anchorMin) * _pivot);
}

void RectTransform::FoldBack() const {
    // Before the first sync there is nothing to compare with; afterwards, any difference from the
    // last synced position counts as an outside write.
    if (!_synced || LocalPosition() == _syncedLocal) return;
    if (RootCanvas()) return;
    _anchoredPosition = glm::vec2(LocalPosition()) - AnchorReference();
    _syncedLocal = LocalPosition();
}

void RectTransform::FoldBack(glm::vec2 parentSize) const {
    if (!_synced || LocalPosition() == _syncedLocal) return;
    if (RootCanvas()) return;
    _anchoredPosition = glm::vec2(LocalPosition()) - AnchorReference(parentSize);
    _syncedLocal = LocalPosition();
}

void RectTransform::SyncLocal() {
    const RectTransform* parent = Of(Parent());
    SyncLocal(parent && !RootCanvas() ? parent->Size() : glm::vec2(0));
}

void RectTransform::SyncLocal(glm::vec2 parentSize) {
    if (Canvas* c = RootCanvas()) {
        c->PlaceRoot(*this);
        // Keeps FoldBack from reading the pose set by the canvas as a move of the anchored
        // position.
        _synced = false;
        return;
    }
    const glm::vec3 current = LocalPosition();
    const glm::vec3 want(AnchorReference(parentSize) + _anchoredPosition, current.z);
    if (want != current) SetLocalPosition(want);
    // Recorded even when no write was needed, so the next FoldBack compares with the position that
    // matches the current anchors.
    _syncedLocal = want;
    _synced = true;
}

void RectTransform::MarkLayoutDirty() {
    // A write during a layout must not leave an older size behind for the rest of that pass.
    _sizeStamp = 0;
    GetEngine().NoteLayoutChange();
}

std::array<glm::vec2, 4> RectTransform::ScreenCorners() const {
    System().EnsureLayout();
    const UiRect r = LocalRect();
    const glm::mat4& m = LocalToWorld();
    auto at = [&](float x, float y) { return glm::vec2(m * glm::vec4(x, y, 0, 1)); };
    return {at(r.min.x, r.min.y), at(r.min.x, r.max.y), at(r.max.x, r.max.y), at(r.max.x, r.min.y)};
}

UiRect RectTransform::ScreenRect() const {
    const auto c = ScreenCorners();
    UiRect out{c[0], c[0]};
    for (const glm::vec2& p : c) {
        out.min = glm::min(out.min, p);
        out.max = glm::max(out.max, p);
    }
    return out;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screenPoint) const {
    System().EnsureLayout();
    // The point is taken into local space, so a rotated element is tested against its own edges
    // and not against the larger bounds of ScreenRect.
    const glm::vec4 local = glm::inverse(LocalToWorld()) * glm::vec4(screenPoint, 0, 1);
    return LocalRect().Contains(glm::vec2(local));
}

Canvas* RectTransform::GetCanvas() const {
    for (const Transform* t = this; t; t = t->Parent())
        if (Canvas* c = t->Owner().GetComponent<Canvas>()) return c;
    return nullptr;
}

}  // namespace mw
