#pragma once
// Canvas: the root of a user-interface tree, drawn over the 3D scene. Put it on an object whose
// Transform is a RectTransform; the canvas owns that RectTransform's pose and size, which cover the
// screen. Canvases draw in ascending SortOrder (ties: creation order), each tree in hierarchy order
// (parents before children, siblings in order), so later elements lie on top.
//
// Scaling: one canvas unit is ScaleFactor() screen pixels, with
//   ScaleFactor = 2 ^ lerp(log2(screenW / refW), log2(screenH / refH), MatchWidthOrHeight)
// (the usual canvas-scaler blend). The default match is 0 (width): a portrait layout keeps its full
// reference width on every phone and taller screens simply get more canvas height.
// A Canvas below another canvas is an ordinary element of the outer one.
#include <cstdint>

#include <glm/vec2.hpp>

#include "platform/core/component.h"

namespace mw {

class CanvasSystem;
class RectTransform;

class Canvas : public Component {
    MW_COMPONENT(Canvas, Component)

  public:
    static void Describe(TypeBuilder<Canvas>& t);

    int SortOrder() const { return _sortOrder; }
    void SetSortOrder(int order);
    glm::vec2 ReferenceResolution() const { return _referenceResolution; }
    // Non-positive axes fall back to 1080 × 1920 with a warning.
    void SetReferenceResolution(glm::vec2 resolution);
    float MatchWidthOrHeight() const { return _match; }
    // Clamped to [0, 1].
    void SetMatchWidthOrHeight(float match);

    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // The canvas's own size in canvas units (the screen divided by the scale factor).
    glm::vec2 Size() const;
    // No Canvas above it.
    bool IsRoot() const;
    RectTransform* Rect() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroyed() override;

  private:
    friend class RectTransform;
    CanvasSystem& System() const;
    // Places the root canvas's RectTransform over the screen (pose and size).
    void PlaceRoot(RectTransform& rt) const;

    int _sortOrder = 0;
    glm::vec2 _referenceResolution{1080, 1920};
    float _match = 0;
    mutable CanvasSystem* _system = nullptr;
    mutable bool _isRoot = true;
    mutable std::uint64_t _rootVersion = 0;  // the hierarchy version _isRoot was found at
};

}  // namespace mw
