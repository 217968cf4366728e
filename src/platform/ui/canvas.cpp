/*
 * Turns the screen size and the canvas's settings into a scale factor and a size in canvas units,
 * and pins a root canvas's RectTransform to the screen. Setters and enable changes only report a
 * layout change to the engine; CanvasSystem compares versions and lays out later. OnCreate ties
 * the canvas to its RectTransform and OnDestroyed unties it.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/ui/canvas_system.h"
#include "platform/ui/rect_transform.h"

namespace mw {

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Property<int>(
        "SortOrder", [](const Canvas& c) { return c.SortOrder(); },
        [](Canvas& c, int v) { c.SetSortOrder(v); });
    t.Property<glm::vec2>(
        "ReferenceResolution", [](const Canvas& c) { return c.ReferenceResolution(); },
        [](Canvas& c, glm::vec2 v) { c.SetReferenceResolution(v); });
    t.Property<float>(
         "MatchWidthOrHeight", [](const Canvas& c) { return c.MatchWidthOrHeight(); },
         [](Canvas& c, float v) { c.SetMatchWidthOrHeight(v); })
        .Range(0, 1);
}

CanvasSystem& Canvas::System() const {
    if (!_system) _system = &GetEngine().GetModule<CanvasSystem>();
    return *_system;
}

void Canvas::SetSortOrder(int order) {
    _sortOrder = order;
    GetEngine().NoteLayoutChange();
}

void Canvas::SetReferenceResolution(glm::vec2 resolution) {
    // The negated tests also catch NaN, which a plain <= 0 would let through.
    if (!(resolution.x > 0) || !(resolution.y > 0)) {
        Log::Warning("Canvas : reference resolution must be positive; using 1080 x 1920");
        resolution = {1080, 1920};
    }
    _referenceResolution = resolution;
    GetEngine().NoteLayoutChange();
}

void Canvas::SetMatchWidthOrHeight(float match) {
    // std::clamp would hand NaN back, so non-finite values become 0 first; infinity therefore
    // gives 0, not 1.
    _match = std::clamp(std::isfinite(match) ? match : 0.0f, 0.0f, 1.0f);
    GetEngine().NoteLayoutChange();
}

// The blend is done on logarithms, so doubling and halving weigh the same. With reference 1080 x
// 1920, screen 2160 x 7680 and match 0.5, the logs are 1 and 2, giving 2^1.5, about 2.83.
float Canvas::ScaleFactor() const {
    const glm::vec2 screen(System().ScreenSize());
    const float logW = std::log2(screen.x / _referenceResolution.x);
    const float logH = std::log2(screen.y / _referenceResolution.y);
    return std::exp2(logW + (logH - logW) * _match);
}

glm::vec2 Canvas::Size() const {
    return glm::vec2(System().ScreenSize()) / ScaleFactor();
}

// The walk up the parents is repeated only after the hierarchy version moves. It does not ask
// whether a canvas above is enabled.
bool Canvas::IsRoot() const {
    const std::uint64_t version = GetEngine().HierarchyVersion();
    if (_rootVersion == version) return _isRoot;
    _isRoot = true;
    for (const Transform* t = GetTransform().Parent(); t && _isRoot; t = t->Parent())
        if (t->Owner().GetComponent<Canvas>()) _isRoot = false;
    _rootVersion = version;
    return _isRoot;
}

RectTransform* Canvas::Rect() const {
    return RectTransform::Of(&GetTransform());
}

void Canvas::OnCreate() {
    RectTransform* rt = Rect();
    if (!rt) {
        Log::Error("Canvas : \"" + Owner().Name() +
                   "\" has a plain Transform; it needs a RectTransform and draws nothing");
        return;
    }
    // The first canvas to claim the RectTransform keeps it; OnDestroyed releases only its own
    // claim.
    if (!rt->_rootCanvas) rt->_rootCanvas = Ref<Canvas>(this);
    System();
    GetEngine().NoteLayoutChange();
}

void Canvas::OnEnable() {
    GetEngine().NoteLayoutChange();
}
void Canvas::OnDisable() {
    GetEngine().NoteLayoutChange();
}

void Canvas::OnDestroyed() {
    if (RectTransform* rt = Rect(); rt && rt->_rootCanvas == this) rt->_rootCanvas.Reset();
}

void Canvas::PlaceRoot(RectTransform& rt) const {
    const glm::vec2 screen(System().ScreenSize());
    const float s = ScaleFactor();
    // World units are screen pixels here: pivot (0.5, 0.5) on a 1080 x 1920 screen lands at (540,
    // 960).
    const glm::vec3 worldPivot(screen * rt.Pivot(), 0);
    Transform* parent = rt.Parent();
    glm::vec3 localPos = worldPivot;
    glm::quat localRot(1, 0, 0, 0);
    glm::vec3 localScale(s, s, 1);
    if (parent) {
        // A canvas always covers the screen, wherever its object sits.
        localPos = glm::vec3(parent->WorldToLocal() * glm::vec4(worldPivot, 1));
        localRot = glm::inverse(parent->Rotation());
        const glm::vec3 ps = parent->LossyScale();
        // Dividing by the parent's scale cancels it: s = 3 under a parent scaled by 2 gives 1.5. A
        // zero axis cannot be cancelled and is not divided by.
        localScale = {ps.x != 0 ? s / ps.x : s, ps.y != 0 ? s / ps.y : s, ps.z != 0 ? 1 / ps.z : 1};
    }
    if (rt.LocalPosition() != localPos) rt.SetLocalPosition(localPos);
    if (rt.LocalRotation() != localRot) rt.SetLocalRotation(localRot);
    if (rt.LocalScale() != localScale) rt.SetLocalScale(localScale);
}

}  // namespace mw
