/*
 * Lays out the canvas trees, builds the draw list from them and routes pointer and text input to
 * their elements. Layout flattens the active root canvases into _nodes and _graphics, which
 * drawing and hit testing then read by index. A pass runs only on demand, when the engine's layout
 * version differs from the one last laid out, so queries call EnsureLayout before touching those
 * arrays. A press lives in _press from PointerDown to PointerUp; a scroll view released while
 * moving passes to _coasting, which AfterFrame advances.
 */
#include "platform/ui/canvas_system.h"

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/grid_layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_field.h"
#include "platform/ui/ui_group.h"

namespace mw {

namespace {
// The all-zero rectangle stands for no clip.
bool HasClip(const glm::vec4& c) {
    return c.z > c.x || c.w > c.y;
}

// Overlap of two clips: (0, 0, 100, 100) with (50, 20, 200, 80) gives (50, 20, 100, 80). Only a
// may mean "no clip"; b is taken as a real rectangle.
glm::vec4 Intersect(const glm::vec4& a, const glm::vec4& b) {
    if (!HasClip(a)) return b;
    glm::vec4 r{std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
    // An empty intersection must stay a clip (of nothing), not turn into "no clip".
    if (r.z <= r.x || r.w <= r.y) r = {r.x, r.y, r.x + 1e-6f, r.y + 1e-6f};
    return r;
}

std::string PathOf(const Transform& t) {
    std::string path = t.Owner().Name();
    for (const Transform* p = t.Parent(); p; p = p->Parent()) path.insert(0, p->Owner().Name() + "/");
    return path;
}
}  // namespace

CanvasSystem::CanvasSystem(Engine& engine) : _engine(engine) {
    engine.GetModule<InputModule>().SetPointerRouter(this);
}

void CanvasSystem::SetScreenSize(int width, int height) {
    // At least one pixel per axis keeps the logarithms in Canvas::ScaleFactor finite.
    const glm::ivec2 size{std::max(1, width), std::max(1, height)};
    if (size == _screenSize) return;
    _screenSize = size;
    MarkDirty();
}

void CanvasSystem::MarkDirty() {
    _engine.NoteLayoutChange();
}

bool CanvasSystem::NeedsLayout() const {
    return _engine.LayoutVersion() != _laidOutVersion;
}

// Sizes are stored with _layoutStamp, which Layout raises before each pass. The answer 0 while a
// layout is due matches none of them; during a pass the sizes already stored in it count as
// current.
std::uint64_t CanvasSystem::SizeStamp() const {
    return _inLayout || !NeedsLayout() ? _layoutStamp : 0;
}

// Only watched transforms matter to the layout, so destroying a component elsewhere in the scene
// does not force a new pass.
void CanvasSystem::ComponentDestroyed(Component& component) {
    if (component.Owner().GetTransform().LayoutWatched()) MarkDirty();
}

void CanvasSystem::ActiveChanged(SceneObject& object, bool) {
    if (object.GetTransform().LayoutWatched()) MarkDirty();
}

void CanvasSystem::HierarchyChanged(Transform&) {
    // The engine already counted it when the transform or its new parent is watched.
}

// The _inLayout test keeps code called from within a pass, such as Arrange, from starting another
// one while the arrays are half filled.
void CanvasSystem::EnsureLayout() {
    if (!_inLayout && NeedsLayout()) Layout();
}

void CanvasSystem::Layout() {
    if (_inLayout) return;
    _inLayout = true;
    ++_layoutStamp;
    _nodes.clear();
    _graphics.clear();
    _canvases.clear();
    // Nested canvases are left out here because Visit reaches them as elements of the outer tree;
    // listing them as well would draw them twice.
    _engine.ForEachOf<Canvas>([&](Canvas& c) {
        if (c.IsActiveAndEnabled() && !c.IsBeingDestroyed() && c.Rect() && c.IsRoot())
            _canvases.push_back(&c);
    });
    // Insertion sort: stable like std::stable_sort, in place (no buffer), and there are few canvases.
    for (std::size_t i = 1; i < _canvases.size(); ++i) {
        Canvas* c = _canvases[i];
        std::size_t j = i;
        // The strict comparison keeps equal orders in the order they were found: 2, 0, 2 becomes
        // 0, then the first 2, then the second.
        for (; j > 0 && _canvases[j - 1]->SortOrder() > c->SortOrder(); --j) _canvases[j] = _canvases[j - 1];
        _canvases[j] = c;
    }
    for (Canvas* c : _canvases) {
        // A canvas's pose follows whatever holds it, so the objects above it are watched too.
        for (Transform* p = c->GetTransform().Parent(); p && !p->LayoutWatched(); p = p->Parent())
            p->WatchLayout();
        // Each tree starts with no parent node, a default group, no clip and an identity feedback
        // transform.
        Visit(*c->Rect(), glm::vec2(0), -1, GroupState{}, glm::vec4(0), glm::vec2(0), 1);
    }
    // The layout's own writes (positions, arranged cells) are part of it, not changes after it.
    _laidOutVersion = _engine.LayoutVersion();
    _inLayout = false;
}

// Visits one element and then its children, depth first, so parents precede children in _nodes and
// _graphics comes out in drawing order. Group, clip and feedback are passed by value: what an
// element changes reaches its descendants but not its siblings.
void CanvasSystem::Visit(Transform& t, glm::vec2 parentSize, int parent, GroupState group, glm::vec4 clip,
                         glm::vec2 fbOffset, float fbScale) {
    SceneObject& o = t.Owner();
    // ActiveSelf is enough, since an inactive parent has already ended the walk above this object.
    if (!o.ActiveSelf() || o.IsBeingDestroyed()) return;
    RectTransform* rt = RectTransform::Of(&t);
    // A plain Transform inside a canvas is part of the canvas from now on: its changes count too.
    if (!rt) t.WatchLayout();

    // Groups and layouts first: they shape this element and what lies below it.
    Selectable* selectable = nullptr;
    ScrollView* scroll = nullptr;
    for (auto& owned : o.Components()) {
        Component* c = owned.get();
        if (c == &t || !c->Enabled() || c->IsBeingDestroyed()) continue;
        UiComponent* ui = UiComponent::Of(c);
        if (!ui) continue;
        const std::uint8_t roles = ui->Roles();
        if (roles & kUiGroup) {
            auto* g = static_cast<UIGroup*>(ui);
            // Alpha multiplies down the tree, so 0.5 inside 0.5 draws at 0.25. The two flags can
            // only be switched off: an inner group cannot undo an outer one.
            group.alpha *= g->Alpha();
            group.interactable = group.interactable && g->Interactable();
            group.blocks = group.blocks && g->BlocksInput();
        }
        if ((roles & kUiLayout) && rt) ui->Arrange();
        if ((roles & kUiSelectable) && !selectable) selectable = static_cast<Selectable*>(ui);
        if ((roles & kUiScroll) && !scroll) scroll = static_cast<ScrollView*>(ui);
    }

    if (!rt) {
        // A plain Transform inside a canvas only groups its children, as an empty rectangle.
        for (std::size_t i = 0; i < t.ChildCount(); ++i)
            Visit(*t.Child(i), glm::vec2(0), parent, group, clip, fbOffset, fbScale);
        return;
    }
    const bool root = rt->RootCanvas() != nullptr;
    // Under a plain Transform the parent size passed down is the empty one RectTransform assumes.
    if (!root) rt->FoldBack(parentSize);
    rt->SyncLocal(parentSize);
    // Anchors take a share of the parent and the delta adds to it: a parent 400 wide, anchors 0.25
    // to 0.75 and a delta of 20 give 400 * 0.5 + 20 = 220.
    const glm::vec2 size =
        root ? rt->RootCanvas()->Size() : parentSize * (rt->_anchorMax - rt->_anchorMin) + rt->_sizeDelta;
    rt->StoreSize(size, _layoutStamp);

    if (selectable) {
        if (Graphic* target = selectable->TargetGraphic()) {
            target->_tint = selectable->CurrentTint(group.interactable);
            target->_tintStamp = _layoutStamp;
        }
        const float k = selectable->CurrentScale(group.interactable);
        if (k != 1) {
            const UiRect r = rt->LocalRect();
            const glm::vec2 center(rt->LocalToWorld() * glm::vec4(r.Center(), 0, 1));
            // Scales about the element's centre by moving the offset to make up for it. With
            // centre x = 200 and k = 0.9 the offset becomes 20 and the scale 0.9, so 200 stays at
            // 200 while 100 moves to 110. The transforms are untouched, so HitTest still uses the
            // unscaled rectangle.
            fbOffset += fbScale * center * (1 - k);
            fbScale *= k;
        }
    }

    // Graphics and children refer to the node by index because _nodes grows during the recursion,
    // which can move its elements.
    const int index = static_cast<int>(_nodes.size());
    _nodes.push_back({rt, parent, group, clip, fbOffset, fbScale});
    for (auto& owned : o.Components()) {
        Component* c = owned.get();
        if (c == &t || !c->Enabled() || c->IsBeingDestroyed()) continue;
        if (UiComponent* ui = UiComponent::Of(c); ui && (ui->Roles() & kUiGraphic))
            _graphics.push_back({static_cast<Graphic*>(ui), index});
    }

    // The scroll view's own graphics keep the outer clip, as their node is already stored; only
    // its children get the narrower one.
    glm::vec4 childClip = clip;
    if (scroll && scroll->ClipContent()) {
        if (RectTransform* vp = scroll->Viewport()) {
            // The viewport may be a child not laid out yet in this pass: bring its chain up to date.
            if (vp != rt && vp->IsChildOf(*rt)) SyncDown(*vp, *rt);
            const UiRect r = vp->LocalRect();
            const glm::mat4& m = vp->LocalToWorld();
            // A rotated viewport has no upright rectangle, so all four corners are mapped and
            // their bounding box is used: a 100 x 100 square turned by 45 degrees clips to about
            // 141 x 141.
            glm::vec2 lo(m * glm::vec4(r.min, 0, 1)), hi = lo;
            const glm::vec2 corners[3] = {{r.min.x, r.max.y}, r.max, {r.max.x, r.min.y}};
            for (const glm::vec2& c : corners) {
                const glm::vec2 p(m * glm::vec4(c, 0, 1));
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            // The clip has to follow the feedback scaling, or it would stay put while the content
            // is drawn smaller or larger.
            lo = fbOffset + lo * fbScale;
            hi = fbOffset + hi * fbScale;
            childClip = Intersect(clip, {lo.x, lo.y, hi.x, hi.y});
        }
    }
    for (std::size_t i = 0; i < t.ChildCount(); ++i)
        Visit(*t.Child(i), size, index, group, childClip, fbOffset, fbScale);
}

// Recurses to the parent before working on t, so the chain is updated from just below stop
// downwards. Plain Transforms on the way are passed over.
void CanvasSystem::SyncDown(Transform& t, const Transform& stop) {
    if (&t == &stop) return;
    if (Transform* p = t.Parent()) SyncDown(*p, stop);
    if (auto* r = RectTransform::Of(&t)) {
        r->FoldBack();
        r->SyncLocal();
    }
}

// A linear search; -1 means the last pass did not place the element as a RectTransform in an
// active tree.
int CanvasSystem::NodeOf(const Transform* t) const {
    for (std::size_t i = 0; i < _nodes.size(); ++i)
        if (_nodes[i].rect == t) return static_cast<int>(i);
    return -1;
}

CanvasSystem::GroupState CanvasSystem::GroupStateOf(const RectTransform& element) {
    EnsureLayout();
    const int n = NodeOf(&element);
    return n >= 0 ? _nodes[static_cast<std::size_t>(n)].group : GroupState{};
}

// The list is rebuilt on each call, even when the layout was current, and the next call refills
// the same object behind the returned reference.
const CanvasDrawList& CanvasSystem::DrawList() {
    EnsureLayout();
    BuildDrawList();
    return _drawList;
}

void CanvasSystem::BuildDrawList() {
    _drawList.Clear();
    CanvasEmitContext ctx;
    ctx.list = &_drawList;
    for (const GraphicEntry& e : _graphics) {
        const Node& n = _nodes[static_cast<std::size_t>(e.node)];
        // Invisible groups are skipped for drawing only. HitTest does not look at alpha, so they
        // still take presses unless the group stops blocking input.
        if (n.group.alpha <= 0) continue;
        ctx.world = &n.rect->LocalToWorld();
        ctx.alpha = n.group.alpha;
        // A tint counts only if a selectable set it in the latest pass; an older stamp means
        // nothing tints this graphic now.
        ctx.tint = e.graphic->_tintStamp == _layoutStamp ? e.graphic->_tint : Color::White();
        ctx.feedbackOffset = n.feedbackOffset;
        ctx.feedbackScale = n.feedbackScale;
        ctx.clip = n.clip;
        e.graphic->Emit(ctx);
    }
}

CanvasSystem::Hit CanvasSystem::HitTest(glm::vec2 p) {
    EnsureLayout();
    // Runs from the last drawn graphic to the first, so the topmost one wins. It ends the search
    // even when no selectable is above it, and so shields whatever lies beneath.
    for (std::size_t i = _graphics.size(); i-- > 0;) {
        const GraphicEntry& e = _graphics[i];
        const Node& n = _nodes[static_cast<std::size_t>(e.node)];
        if (!e.graphic->RaycastTarget() || !n.group.blocks) continue;
        if (HasClip(n.clip) && !(p.x >= n.clip.x && p.y >= n.clip.y && p.x <= n.clip.z && p.y <= n.clip.w))
            continue;
        // Taking the point into the element's own space lets a plain rectangle test work for
        // rotated and scaled elements.
        const glm::vec4 local = glm::inverse(n.rect->LocalToWorld()) * glm::vec4(p, 0, 1);
        if (!n.rect->LocalRect().Contains(glm::vec2(local))) continue;
        return Resolve(static_cast<int>(i));
    }
    return {};
}

// Climbs the parent links from the graphic to the nearest selectable and the nearest scroll view.
// A label on a button thus resolves to the button. A selectable is reported even when it is not
// interactable, so callers must check h.interactable too.
CanvasSystem::Hit CanvasSystem::Resolve(int graphicIndex) const {
    const GraphicEntry& e = _graphics[static_cast<std::size_t>(graphicIndex)];
    Hit h;
    h.graphic = e.graphic;
    bool scrollSeen = false;
    for (int k = e.node; k >= 0; k = _nodes[static_cast<std::size_t>(k)].parent) {
        const Node& n = _nodes[static_cast<std::size_t>(k)];
        for (auto& owned : n.rect->Owner().Components()) {
            Component* c = owned.get();
            if (!c->Enabled() || c->IsBeingDestroyed()) continue;
            UiComponent* ui = UiComponent::Of(c);
            if (!ui) continue;
            if (!h.selectable && (ui->Roles() & kUiSelectable)) {
                h.selectable = static_cast<Selectable*>(ui);
                h.interactable = h.selectable->Interactable() && n.group.interactable;
            }
            if (!scrollSeen && (ui->Roles() & kUiScroll)) {
                // Noted before the interactable test, so a disabled inner scroll view does not
                // pass the drag on to an outer one.
                scrollSeen = true;
                if (n.group.interactable) h.scroll = static_cast<ScrollView*>(ui);
            }
        }
        if (h.selectable && scrollSeen) break;
    }
    return h;
}

TextField* CanvasSystem::Focused() const {
    return _focused.Get();
}

void CanvasSystem::SetFocus(TextField* field) {
    _focused = Ref<TextField>(field);
}

// Returns true when any graphic was hit, pressable or not. The scroll view is remembered even when
// a button was hit, so that a later drag can take the press over.
bool CanvasSystem::PointerDown(glm::vec2 p) {
    _press = Press{};
    const Hit h = HitTest(p);
    if (!h.graphic) {
        SetFocus(nullptr);
        return false;
    }
    _press.active = true;
    _press.start = p;
    _press.scroll = Ref<ScrollView>(h.scroll);
    // Focus survives only a press on the focused field itself.
    if (h.selectable != static_cast<Selectable*>(Focused())) SetFocus(nullptr);
    if (h.selectable && h.interactable) {
        _press.selectable = Ref<Selectable>(h.selectable);
        h.selectable->_pressed = true;
        MarkDirty();
        h.selectable->HandlePressDown();
    }
    return true;
}

void CanvasSystem::PointerMove(glm::vec2 p) {
    if (!_press.active) return;
    ScrollView* scroll = _press.scroll.Get();
    if (scroll && !_press.dragging && glm::distance(p, _press.start) >= kDragThreshold) {
        _press.dragging = true;
        // Once the drag starts, the selectable is dropped for good, so the release cannot click it
        // even if the pointer comes back.
        if (Selectable* s = _press.selectable.Get()) s->_pressed = false;
        _press.selectable.Reset();
        MarkDirty();
        // The drag begins at the press point, not at p; Drag(p) follows in this same call, so the
        // distance covered before the threshold is not lost.
        scroll->BeginDrag(_press.start);
    }
    if (_press.dragging) {
        if (scroll) scroll->Drag(p);
        return;
    }
    if (Selectable* s = _press.selectable.Get()) {
        // Sliding off the element clears its pressed look and sliding back restores it; the press
        // itself goes on meanwhile.
        const bool over = HitTest(p).selectable == s;
        if (over != s->_pressed) MarkDirty();
        s->_pressed = over;
    }
}

void CanvasSystem::PointerUp(glm::vec2 p) {
    if (!_press.active) return;
    // The press is copied and cleared first, so handlers called below find no press in progress
    // and may change the state freely.
    Press press = _press;
    _press = Press{};
    if (press.dragging) {
        if (ScrollView* s = press.scroll.Get()) {
            s->EndDrag();
            if (s->Velocity() != glm::vec2(0)) _coasting.push_back(press.scroll);
        }
        return;
    }
    Selectable* s = press.selectable.Get();
    if (!s) return;
    s->_pressed = false;
    MarkDirty();
    // Tested afresh at release: the element may have been covered, moved or disabled since the
    // press began.
    const Hit h = HitTest(p);
    if (h.selectable == s && h.interactable) s->HandleClick();
}

// Passes this frame's typing to the focused field, and drops the focus once that field is no
// longer interactable.
void CanvasSystem::Input() {
    TextField* f = _focused.Get();
    if (!f) return;
    if (!f->IsInteractable()) {
        _focused.Reset();
        return;
    }
    const InputModule& in = _engine.GetModule<InputModule>();
    const bool backspace = in.KeyDown(Key::Backspace);
    const bool enter = in.KeyDown(Key::Enter);
    if (!in.Text().empty() || backspace || enter) f->Type(in.Text(), backspace, enter);
}

void CanvasSystem::AfterFrame() {
    // Unscaled time keeps scrolling independent of the game's time scale.
    const float dt = _engine.GetClocks().unscaledDelta;
    if (_press.dragging)
        if (ScrollView* s = _press.scroll.Get()) s->SampleVelocity(dt);
    for (std::size_t i = 0; i < _coasting.size();) {
        ScrollView* s = _coasting[i].Get();
        if (s && s->IsActiveAndEnabled()) s->Coast(dt);
        // Checked after Coast, so a view that has just come to rest leaves in the same frame.
        // After an erase the next entry sits at i, which is why i stays.
        if (!s || !s->IsActiveAndEnabled() || s->Velocity() == glm::vec2(0) || s->IsDragging()) {
            _coasting.erase(_coasting.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Finds where a press would reach the object, or explains in error why none would. It goes through
// the same layout and HitTest as a real press.
std::optional<glm::vec2> CanvasSystem::PressPointOf(SceneObject& object, std::string& error) {
    RectTransform* rt = RectTransform::Of(&object.GetTransform());
    const std::string path = PathOf(object.GetTransform());
    if (!rt) {
        error = "\"" + path + "\" is not a canvas element";
        return std::nullopt;
    }
    if (!object.ActiveInHierarchy()) {
        error = "\"" + path + "\" is inactive";
        return std::nullopt;
    }
    EnsureLayout();
    int node = NodeOf(rt);
    if (node < 0) {
        error = "\"" + path + "\" is not under an active canvas";
        return std::nullopt;
    }
    Selectable* target = nullptr;
    // The nearest selectable on the element or above it counts, so naming a button's label works
    // like naming the button.
    for (int k = node; k >= 0 && !target; k = _nodes[static_cast<std::size_t>(k)].parent) {
        for (auto& owned : _nodes[static_cast<std::size_t>(k)].rect->Owner().Components()) {
            UiComponent* ui = UiComponent::Of(owned.get());
            if (ui && ui->Enabled() && (ui->Roles() & kUiSelectable)) {
                target = static_cast<Selectable*>(ui);
                break;
            }
        }
    }
    if (!target) {
        error = "\"" + path + "\" is not pressable (no button, toggle or text field on it or above it)";
        return std::nullopt;
    }
    if (!target->IsInteractable()) {
        error = "\"" + path + "\" is not interactable";
        return std::nullopt;
    }
    const glm::vec2 center = rt->ScreenRect().Center();
    const Hit h = HitTest(center);
    // Compares selectables, not graphics: a child drawn over the button's centre is fine as long
    // as it resolves to the same button.
    if (h.selectable != target) {
        if (h.graphic)
            error = "\"" + path + "\" is covered by \"" + PathOf(h.graphic->GetTransform()) + "\"";
        else
            error = "\"" + path + "\" has nothing that takes presses at its centre";
        return std::nullopt;
    }
    return center;
}

}  // namespace mw
