#pragma once
// RectTransform: the Transform of a user-interface element. Besides the usual pose (local scale and
// rotation apply as for any Transform) it places the element in its parent's rectangle:
//   size                = parent size × (AnchorMax − AnchorMin) + SizeDelta
//   pivot in the parent = parent rect min + parent size × lerp(AnchorMin, AnchorMax, Pivot) +
//   AnchoredPosition
// Units are canvas units (the canvas's reference resolution; see Canvas). A parent that is not a
// RectTransform counts as an empty rectangle at its origin.
//
// The anchored position is authoritative; the Transform's local x and y follow from it (z is left as
// set). A local position written through the plain Transform setters (or a world position) is folded
// back into the anchored position, so both kinds of code can move an element. Create elements with
// engine.CreateObject<RectTransform>(name, parent).
#include <array>
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "platform/core/ref.h"
#include "platform/core/transform.h"

namespace mw {

class Canvas;
class CanvasSystem;

struct UiRect {
    glm::vec2 min{0};
    glm::vec2 max{0};

    glm::vec2 Size() const { return max - min; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

class RectTransform : public Transform {
    MW_COMPONENT(RectTransform, Transform)

  public:
    static void Describe(TypeBuilder<RectTransform>& t);
    RectTransform() {
        AddKind(kKindRectTransform);
        WatchLayout();
    }
    // The transform as a RectTransform, or nullptr when it is a plain one; no dynamic_cast.
    static RectTransform* Of(Transform* t) {
        return t && t->HasKind(kKindRectTransform) ? static_cast<RectTransform*>(t) : nullptr;
    }
    static const RectTransform* Of(const Transform* t) {
        return t && t->HasKind(kKindRectTransform) ? static_cast<const RectTransform*>(t) : nullptr;
    }

    glm::vec2 AnchorMin() const { return _anchorMin; }
    glm::vec2 AnchorMax() const { return _anchorMax; }
    glm::vec2 Pivot() const { return _pivot; }
    glm::vec2 SizeDelta() const { return _sizeDelta; }
    glm::vec2 AnchoredPosition() const;
    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);

    // Size in canvas units (see the formula above).
    glm::vec2 Size() const;
    // Sets SizeDelta so that Size() becomes `size` under the current anchors and parent.
    void SetSize(glm::vec2 size);
    // The rectangle in its own local space (the pivot is the origin).
    UiRect LocalRect() const;

    // Screen pixels (origin bottom left), as of the canvas's latest layout (run on demand here).
    // Corners in order bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec2, 4> ScreenCorners() const;
    // Axis-aligned bounds of the corners.
    UiRect ScreenRect() const;
    glm::vec2 ScreenCenter() const { return ScreenRect().Center(); }
    bool ContainsScreenPoint(glm::vec2 screenPoint) const;

    // The canvas this element belongs to (the nearest one above it, itself included), or nullptr.
    Canvas* GetCanvas() const;

    void OnCreate() override;

  private:
    friend class Canvas;
    friend class CanvasSystem;

    // Point of the parent's local space the anchored position is measured from, given the parent's
    // size (the layout passes it down rather than asking every node to walk to the root).
    glm::vec2 AnchorReference() const;
    glm::vec2 AnchorReference(glm::vec2 parentSize) const;
    // The root canvas on this object, when it is one (its pose and size follow the screen).
    Canvas* RootCanvas() const;
    // Takes over a local position written behind our back.
    void FoldBack() const;
    void FoldBack(glm::vec2 parentSize) const;
    // Writes the local position (and, for a root canvas, the whole pose) the anchors call for. Only
    // writes when something changed, since each Transform write dirties the whole subtree.
    void SyncLocal();
    void SyncLocal(glm::vec2 parentSize);
    void MarkLayoutDirty();
    CanvasSystem& System() const;
    // Size in the latest layout, kept while nothing under any canvas changed since.
    void StoreSize(glm::vec2 size, std::uint64_t stamp) const {
        _size = size;
        _sizeStamp = stamp;
    }

    glm::vec2 _anchorMin{0.5f};
    glm::vec2 _anchorMax{0.5f};
    glm::vec2 _pivot{0.5f};
    glm::vec2 _sizeDelta{100, 100};
    mutable glm::vec2 _anchoredPosition{0};
    mutable glm::vec3 _syncedLocal{0};  // what SyncLocal last wrote
    mutable bool _synced = false;
    Ref<Canvas> _rootCanvas;  // the Canvas component on this object, when there is one
    mutable CanvasSystem* _system = nullptr;
    mutable glm::vec2 _size{0};
    mutable std::uint64_t _sizeStamp = 0;  // 0: never valid
};

}  // namespace mw
