#pragma once
// CanvasSystem: lays out every canvas, builds the frame's CanvasDrawList and routes presses to canvas
// elements. Created on first use (engine.GetModule<CanvasSystem>()); it installs itself as the input
// module's pointer router, so presses reach the canvas before the world.
//
// Layout runs on demand only, when a query or the draw list needs it and something under a canvas
// changed since the last one: every canvas element's transform is watched (Transform::WatchLayout),
// so a pose, anchor or size write, a re-parent, an activation, an enabled flag, a component added or
// destroyed, a group or press-state change all count. A frame where nothing changed lays out nothing;
// a headless run that never reads the canvas never lays it out at all, and a driver read (the HUD,
// a press, a screenshot) still sees a fresh layout. Layout() forces one.
//
// Press routing: the topmost graphic with its raycast-target flag, under groups that all block input,
// takes the press (reverse drawing order; clipping by scroll views applies). The press goes to the
// nearest button, toggle or text field on that graphic's object or above it, and a scroll view above
// may take it over as a drag once the pointer has moved kDragThreshold pixels. A button that is not
// interactable (its own flag and every group above it) still takes the press but does nothing.
// A group that does not block input makes everything under it transparent to presses.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/engine_module.h"
#include "platform/core/ref.h"
#include "platform/input/input.h"
#include "platform/ui/canvas_draw_list.h"

namespace mw {

class Canvas;
class Engine;
class Graphic;
class RectTransform;
class ScrollView;
class Selectable;
class TextField;
class Transform;

class CanvasSystem : public EngineModule, public IPointerRouter {
  public:
    // Pixels the pointer must travel before a press inside a scroll view becomes a drag.
    static constexpr float kDragThreshold = 10;

    explicit CanvasSystem(Engine& engine);
    // After tweens (which run in AfterFrame at order 0), so the layout sees this frame's values.
    int Order() const override { return 1000; }
    void Input() override;
    void AfterFrame() override;
    void ComponentDestroyed(Component& component) override;
    void ActiveChanged(SceneObject& object, bool active) override;
    void HierarchyChanged(Transform& transform) override;

    // The screen in pixels. Headless default 1080 × 1920; the window loop sets the drawable size.
    // Values below 1 are clamped to 1.
    void SetScreenSize(int width, int height);
    glm::ivec2 ScreenSize() const { return _screenSize; }

    void Layout();
    void EnsureLayout();
    void MarkDirty();
    // Something under a canvas changed since the latest layout.
    bool NeedsLayout() const;
    // Layouts carried out so far (the frame benchmark and the tests count them).
    std::uint64_t LayoutCount() const { return _layoutStamp; }
    // The stamp RectTransform sizes stored by the latest layout hold while they are still true
    // (nothing changed since), else 0.
    std::uint64_t SizeStamp() const;

    // The commands, back to front, built from the current state on every call (lays out first when
    // needed). The reference stays valid until the next call. Call once a frame from Render.
    const CanvasDrawList& DrawList();

    struct Hit {
        Graphic* graphic = nullptr;        // topmost raycast target, nullptr when the point is free
        Selectable* selectable = nullptr;  // nearest button / toggle / text field above it
        ScrollView* scroll = nullptr;      // nearest scroll view above it
        bool interactable = false;         // the selectable and all groups above it allow input
    };
    // What a press at `screenPoint` would reach. Lays out first when needed.
    Hit HitTest(glm::vec2 screenPoint);

    // The focused text field, or nullptr.
    TextField* Focused() const;
    void SetFocus(TextField* field);

    // IPointerRouter
    bool PointerDown(glm::vec2 screenPoint) override;
    void PointerMove(glm::vec2 screenPoint) override;
    void PointerUp(glm::vec2 screenPoint) override;
    std::optional<glm::vec2> PressPointOf(SceneObject& object, std::string& error) override;

    // Group state of an element as of the latest layout: product of group alphas, AND of interactable
    // and blocks-input flags. Elements outside any canvas answer alpha 1, true, true.
    struct GroupState {
        float alpha = 1;
        bool interactable = true;
        bool blocks = true;
    };
    GroupState GroupStateOf(const RectTransform& element);

  private:
    struct Node {
        RectTransform* rect = nullptr;
        int parent = -1;
        GroupState group;
        glm::vec4 clip{0};
        glm::vec2 feedbackOffset{0};
        float feedbackScale = 1;
    };
    struct GraphicEntry {
        Graphic* graphic;
        int node;
    };

    void Visit(Transform& t, glm::vec2 parentSize, int parent, GroupState group, glm::vec4 clip,
               glm::vec2 fbOffset, float fbScale);
    int NodeOf(const Transform* t) const;
    // Lays out `t` and its ancestors below `stop`, top down.
    static void SyncDown(Transform& t, const Transform& stop);
    Hit Resolve(int graphicIndex) const;
    void BuildDrawList();

    Engine& _engine;
    glm::ivec2 _screenSize{1080, 1920};
    bool _inLayout = false;
    std::uint64_t _laidOutVersion = 0;  // the engine's layout version after the latest layout
    std::uint64_t _layoutStamp = 0;
    std::vector<Canvas*> _canvases;
    std::vector<Node> _nodes;
    std::vector<GraphicEntry> _graphics;
    CanvasDrawList _drawList;

    struct Press {
        bool active = false;
        Ref<Selectable> selectable;
        Ref<ScrollView> scroll;
        glm::vec2 start{0};
        bool dragging = false;
    } _press;
    Ref<TextField> _focused;
    std::vector<Ref<ScrollView>> _coasting;
};

}  // namespace mw
