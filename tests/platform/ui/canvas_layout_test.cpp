// Where anchored elements land on the screen, how the canvas scales, layouts and drawing order.
#include <cmath>
#include <functional>

#include "platform/ui/grid_layout.h"
#include "ui_fixture.h"

namespace mw {
namespace {

using test::UiTest;

// Checks screen rectangles, canvas scale, layout counts and draw commands against numbers worked
// out by hand. Tests build elements under the fixture's canvas, change a property and read the
// result back, often with no frame stepped in between, since a read must itself bring the layout
// up to date. On the starting screen of 1080 by 1920 the scale is 1, so canvas units equal pixels
// and the centre is (540, 960).
void ExpectRect(const UiRect& r, glm::vec2 min, glm::vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-2f);
    EXPECT_NEAR(r.min.y, min.y, 1e-2f);
    EXPECT_NEAR(r.max.x, max.x, 1e-2f);
    EXPECT_NEAR(r.max.y, max.y, 1e-2f);
}

struct LayoutCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    // Expected rectangle in canvas units from the canvas's bottom-left, given the canvas size.
    UiRect (*expected)(glm::vec2 canvas);
};

TEST_F(UiTest, AnchoredElementsAtTwoScreenSizes) {
    const LayoutCase cases[] = {
        {"centred box",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         [](glm::vec2 c) {
             return UiRect{c * 0.5f - glm::vec2(100, 50), c * 0.5f + glm::vec2(100, 50)};
         }},
        {"top-left corner",
         {0, 1},
         {0, 1},
         {0, 1},
         {20, -30},
         {100, 50},
         [](glm::vec2 c) {
             return UiRect{{20, c.y - 80}, {120, c.y - 30}};
         }},
        {"bottom strip stretched",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 10},
         {-40, 100},
         [](glm::vec2 c) {
             // Between spread anchors sizeDelta is added to the anchored span: the width is c.x -
             // 40, and the centred pivot leaves 20 at each side.
             return UiRect{{20, 10}, {c.x - 20, 110}};
         }},
        {"right edge, pivot off centre",
         {1, 0.5f},
         {1, 0.5f},
         {1, 0.25f},
         {-10, 40},
         {60, 80},
         [](glm::vec2 c) {
             // The pivot lies a quarter up the 80 unit height, at c.y / 2 + 40, so 20 units fall
             // below it and 60 above, giving + 20 and + 100.
             return UiRect{{c.x - 70, c.y * 0.5f + 20}, {c.x - 10, c.y * 0.5f + 100}};
         }},
        {"full stretch with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-100, -60},
         [](glm::vec2 c) {
             return UiRect{{50, 30}, {c.x - 50, c.y - 30}};
         }},
    };
    struct Screen {
        int w, h;
        float scale;  // matching width
    };
    // At 540 by 1170 the scale is 540 / 1080 = 0.5 and the canvas measures 1080 by 2340 units,
    // which moves everything anchored to the top or the middle.
    const Screen screens[] = {{1080, 1920, 1.0f}, {540, 1170, 0.5f}};

    std::vector<RectTransform*> rects;
    for (const LayoutCase& c : cases)
        rects.push_back(&Rect(Element(c.name, c.anchorMin, c.anchorMax, c.pivot, c.position, c.sizeDelta)));

    for (const Screen& s : screens) {
        system->SetScreenSize(s.w, s.h);
        Step();
        ASSERT_FLOAT_EQ(canvas->ScaleFactor(), s.scale);
        const glm::vec2 canvasSize = glm::vec2(s.w, s.h) / s.scale;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].name) + " at " + std::to_string(s.w) + "x" +
                         std::to_string(s.h));
            const UiRect e = cases[i].expected(canvasSize);
            ExpectRect(rects[i]->ScreenRect(), e.min * s.scale, e.max * s.scale);
        }
    }
}

TEST_F(UiTest, MatchBlendsWidthAndHeightScales) {
    system->SetScreenSize(1080, 2340);
    canvas->SetMatchWidthOrHeight(1);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2340.0f / 1920.0f);
    // The halfway blend is geometric: 1 and 2340 / 1920 = 1.21875 give about 1.10397, where an
    // arithmetic mean would give 1.10938. The tolerance of 1e-5 tells them apart.
    canvas->SetMatchWidthOrHeight(0.5f);
    EXPECT_NEAR(canvas->ScaleFactor(), std::sqrt(2340.0f / 1920.0f), 1e-5f);
    canvas->SetMatchWidthOrHeight(0);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(canvas->Size().y, 2340.0f);
}

TEST_F(UiTest, NestedScaleAndRotationCarryToTheScreen) {
    SceneObject& panel = Box("Panel", {0, 0}, {400, 400});
    Rect(panel).SetLocalScale({2, 2, 1});
    // Pinned by its own top-right corner, the child spans 150 to 200 from the panel's centre on
    // both axes; the parent's scale turns that into 300 to 400 pixels.
    SceneObject& child = Element("Child", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}, &Rect(panel));
    // The panel's top-right corner, 200 units from its centre, doubled.
    ExpectRect(Rect(child).ScreenRect(), {540 + 300, 960 + 300}, {540 + 400, 960 + 400});

    // Turning by 90 degrees maps (x, y) to (-y, x), so the corners (300, 300) and (400, 400) land
    // at (-300, 300) and (-400, 400). The rectangle read back must still have its min below its
    // max.
    Rect(panel).SetLocalEulerAngles({0, 0, 90});
    // A quarter turn counter-clockwise takes the top-right corner to the top-left.
    ExpectRect(Rect(child).ScreenRect(), {540 - 400, 960 + 300}, {540 - 300, 960 + 400});
}

TEST_F(UiTest, PlainLocalPositionWritesBecomeTheAnchoredPosition) {
    SceneObject& o = Element("Slot", {0, 1}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    RectTransform& r = Rect(o);
    // Code that places elements by local position (relative to the parent's pivot) must not be undone
    // by the next layout, nor by a screen change that moves the anchors.
    r.SetLocalPosition({-300, 500, 0});
    StepDrawn();
    EXPECT_EQ(glm::vec2(r.LocalPosition()), glm::vec2(-300, 500));
    // Local position counts from the canvas centre and anchored position from the anchor, here the
    // top-left corner at (-540, 960). Subtracting it from (-300, 500) gives (240, -460).
    EXPECT_EQ(r.AnchoredPosition(), glm::vec2(-300 + 540, 500 - 960));

    // The anchored position is what survives a resize: the top edge moves from 960 to 1170 above
    // the centre, so the local y becomes 1170 - 460 = 710.
    system->SetScreenSize(1080, 2340);
    StepDrawn();
    EXPECT_EQ(r.AnchoredPosition(), glm::vec2(240, -460));
    EXPECT_NEAR(r.LocalPosition().y, 2340 / 2.0f - 460, 1e-3f);

    r.SetPosition({100, 200, 0});  // world = screen pixels at scale 1
    EXPECT_NEAR(r.ScreenCenter().x, 100, 1e-3f);
    EXPECT_NEAR(r.ScreenCenter().y, 200, 1e-3f);
    EXPECT_NEAR(r.AnchoredPosition().x, 100, 1e-3f);
    EXPECT_NEAR(r.AnchoredPosition().y, 200 - 2340, 1e-3f);
}

TEST_F(UiTest, GridPlacesChildrenInRowsAndFitsItsHeight) {
    SceneObject& g = Element("Grid", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {260, 10});
    auto& grid = g.AddComponent<GridLayout>();
    grid.SetCellSize({100, 50});
    grid.SetSpacing({10, 20});
    grid.SetPadding({5, 5, 7, 3});
    grid.SetFitHeight(true);
    std::vector<RectTransform*> cells;
    cells.reserve(5);
    for (int i = 0; i < 5; ++i)
        cells.push_back(&Rect(Box("Cell" + std::to_string(i), {0, 0}, {1, 1}, &Rect(g))));
    Box("Hidden", {0, 0}, {1, 1}, &Rect(g)).SetActive(false);
    StepDrawn();

    EXPECT_EQ(grid.ColumnsFor(5), 2);  // (260 - 10 + 10) / 110
    // Five cells in two columns fill three rows, so the height becomes 7 + 150 + 40 + 3 = 200 in
    // place of the 10 given at creation. The pivot at the top keeps the upper edge at 1920.
    EXPECT_FLOAT_EQ(Rect(g).Size().y, 7 + 3 * 50 + 2 * 20 + 3);
    const float top = 1920;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // For i = 3 the column and the row are both 1: x is 115 and y is 1920 - 7 - 70 = 1843, so
        // the cell spans (115, 1793) to (215, 1843).
        const float x = 5 + static_cast<float>(i % 2) * 110;
        const int row = i / 2;
        const float y = top - 7 - static_cast<float>(row) * 70;
        ExpectRect(cells[static_cast<std::size_t>(i)]->ScreenRect(), {x, y - 50}, {x + 100, y});
    }

    // Three columns need 320 units, more than the 250 available. The offset is then -35 and the
    // first cell starts at -30: centring lets the row overhang both sides equally instead of
    // clamping it to the padding.
    grid.SetColumns(3);
    grid.SetAlignment(GridAlign::UpperCenter);
    StepDrawn();
    // Three cells of 100 and two gaps of 10 centred in the 250 units inside the padding.
    ExpectRect(cells[0]->ScreenRect(), {5 + (250 - 320) / 2.0f, top - 57},
               {5 + (250 - 320) / 2.0f + 100, top - 7});
}

TEST_F(UiTest, LaysOutOnlyWhenReadAfterAChange) {
    SceneObject& panel = Box("Panel", {0, 0}, {400, 200});
    SceneObject& child = Box("Child", {0, 0}, {100, 100}, &Rect(panel));
    child.AddComponent<Image>();
    // Reading once here works off the changes made by the setup; otherwise the first counted read
    // would include them.
    system->DrawList();
    const std::uint64_t base = system->LayoutCount();

    // Nobody reads the canvas: frames lay nothing out, changed or not.
    Step(5);
    Rect(panel).SetAnchoredPosition({10, 0});
    Step(5);
    EXPECT_EQ(system->LayoutCount(), base);

    // The first read after the change lays out once; later reads of the same state reuse it.
    ExpectRect(Rect(child).ScreenRect(), {540 + 10 - 50, 910}, {540 + 10 + 50, 1010});
    system->DrawList();
    system->HitTest({560, 960});
    EXPECT_EQ(system->LayoutCount(), base + 1);

    // Each kind of change a plain Transform write cannot announce still reaches the next read.
    struct Change {
        const char* name;
        std::function<void()> apply;
        std::size_t commands;
    };
    Image* image = child.GetComponent<Image>();
    // The rows run in order on one scene, each starting from what the one before left. The panel
    // has no image and adds no command, so the last row leaves just the image of "Other".
    const Change changes[] = {
        {"image disabled", [&] { image->SetEnabled(false); }, 0},
        {"image enabled", [&] { image->SetEnabled(true); }, 1},
        {"parent deactivated", [&] { panel.SetActive(false); }, 0},
        {"parent activated", [&] { panel.SetActive(true); }, 1},
        {"second image added",
         [&] {
             Box("Other", {0, 0}, {10, 10}, &Rect(panel)).AddComponent<Image>();
         },
         2},
        {"child moved out of the canvas", [&] { Rect(child).SetParent(nullptr); }, 1},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = system->LayoutCount();
        c.apply();
        EXPECT_EQ(system->DrawList().commands.size(), c.commands);
        EXPECT_EQ(system->LayoutCount(), before + 1);
    }
}

TEST_F(UiTest, ACanvasPutUnderAnotherStopsBeingARoot) {
    SceneObject& inner = engine->CreateObject<RectTransform>("Inner");
    Canvas& c = inner.AddComponent<Canvas>();
    EXPECT_TRUE(c.IsRoot());
    inner.GetTransform().SetParent(&CanvasRect(), false);
    EXPECT_FALSE(c.IsRoot());
    inner.GetTransform().SetParent(nullptr, false);
    EXPECT_TRUE(c.IsRoot());
    // A canvas added above it later counts at once.
    SceneObject& holder = engine->CreateObject<RectTransform>("Holder");
    inner.GetTransform().SetParent(&holder.GetTransform(), false);
    EXPECT_TRUE(c.IsRoot());
    // Nothing about the inner object itself changes here, so a root flag worked out only when it
    // is reparented would go stale.
    holder.AddComponent<Canvas>();
    EXPECT_FALSE(c.IsRoot());
}

TEST_F(UiTest, DrawOrderFollowsSortOrderThenHierarchy) {
    auto colourOf = [](float r) { return Color{r, 0, 0, 1}; };
    SceneObject& frontCanvas = engine->CreateObject<RectTransform>("Front");
    frontCanvas.AddComponent<Canvas>().SetSortOrder(5);
    Box("F", {0, 0}, {10, 10}, &Rect(frontCanvas)).AddComponent<Image>().SetColor(colourOf(0.9f));

    SceneObject& parent = Box("P", {0, 0}, {10, 10});
    parent.AddComponent<Image>().SetColor(colourOf(0.1f));
    Box("C1", {0, 0}, {10, 10}, &Rect(parent)).AddComponent<Image>().SetColor(colourOf(0.2f));
    Box("C2", {0, 0}, {10, 10}, &Rect(parent)).AddComponent<Image>().SetColor(colourOf(0.3f));
    Box("Q", {0, 0}, {10, 10}).AddComponent<Image>().SetColor(colourOf(0.4f));
    Step();

    std::vector<float> order;
    for (const CanvasCommand& c : system->DrawList().commands) order.push_back(c.color.r);
    EXPECT_EQ(order, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.9f}));

    // Moving C2 ahead of C1 swaps only these two; P still comes before its children and Q after
    // the whole of P's subtree.
    Rect(*engine->ActiveScene()->Find("Canvas/P/C2")).SetSiblingIndex(0);
    Step();
    order.clear();
    for (const CanvasCommand& c : system->DrawList().commands) order.push_back(c.color.r);
    EXPECT_EQ(order, (std::vector<float>{0.1f, 0.3f, 0.2f, 0.4f, 0.9f}));
}

TEST_F(UiTest, NestedGroupsMultiplyAlphaAndAndTheirFlags) {
    SceneObject& outer = Box("Outer", {0, 0}, {100, 100});
    auto& g1 = outer.AddComponent<UIGroup>();
    g1.SetAlpha(0.5f);
    SceneObject& inner = Box("Inner", {0, 0}, {100, 100}, &Rect(outer));
    auto& g2 = inner.AddComponent<UIGroup>();
    g2.SetAlpha(0.4f);
    g2.SetBlocksInput(false);
    auto& img = Box("Img", {0, 0}, {10, 10}, &Rect(inner)).AddComponent<Image>();
    img.SetColor({1, 1, 1, 0.5f});
    Step();

    ASSERT_EQ(system->DrawList().commands.size(), 1u);
    // The image's own alpha joins the product of the groups: 0.5 * 0.4 * 0.5 = 0.1.
    EXPECT_NEAR(system->DrawList().commands[0].color.a, 0.1f, 1e-6f);
    auto state = system->GroupStateOf(*img.Rect());
    EXPECT_TRUE(state.interactable);
    EXPECT_FALSE(state.blocks);

    g1.SetInteractable(false);
    g2.SetAlpha(0);
    state = system->GroupStateOf(*img.Rect());
    EXPECT_FALSE(state.interactable);
    EXPECT_FLOAT_EQ(state.alpha, 0);
    // An alpha of zero removes the command altogether instead of drawing it transparent.
    EXPECT_TRUE(system->DrawList().commands.empty());
}

TEST_F(UiTest, ImageCommandsCarryShapeFillAndTint) {
    SceneObject& o = Box("Dot", {0, 0}, {80, 40});
    auto& img = o.AddComponent<Image>();
    img.SetShape(ImageShape::Circle);
    img.SetFill(ImageFill::Radial360);
    img.SetFillAmount(1.7f);
    auto& button = o.AddComponent<Button>();
    button.SetInteractable(false);
    // Half of 1080 by 1920, so the scale is 0.5: the 80 by 40 box becomes 40 by 20 pixels at (270,
    // 480), and the circle's radius is half its shorter side, 10.
    system->SetScreenSize(540, 960);
    Step();

    ASSERT_EQ(system->DrawList().commands.size(), 1u);
    const CanvasCommand& c = system->DrawList().commands[0];
    EXPECT_EQ(c.center, glm::vec2(270, 480));
    EXPECT_EQ(c.size, glm::vec2(40, 20));
    EXPECT_FLOAT_EQ(c.cornerRadius, 10);
    EXPECT_EQ(c.fill, CanvasFill::Radial360);
    EXPECT_FLOAT_EQ(c.fillAmount, 1);
    EXPECT_EQ(c.color, button.DisabledColor());
    EXPECT_FLOAT_EQ(img.GetColor().r, 1);  // the tint is drawn, not written
}

}  // namespace
}  // namespace mw
