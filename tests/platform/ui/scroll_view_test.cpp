// A vertical list in a scroll view: normalised position, dragging, limits, coasting and clipping.
#include "platform/ui/scroll_view.h"
#include "ui_fixture.h"

namespace mw {
namespace {

class ScrollViewTest : public test::UiTest {
  protected:
    ScrollViewTest() {
        SceneObject& view = Box("List", {0, 0}, {400, 400});
        view.AddComponent<Image>();
        scroll = &view.AddComponent<ScrollView>();
        SceneObject& content = Element("Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1200}, &Rect(view));
        scroll->SetContent(&Rect(content));
        SceneObject& row = Element("Item", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}, &Rect(content));
        row.AddComponent<Image>();
        item = &row.AddComponent<Button>();
        item->OnClick.Subscribe([this] { ++clicks; });
        Step();
    }
    float ContentTop() { return scroll->Content()->ScreenRect().max.y; }
    void Drag(glm::vec2 from, glm::vec2 to, int steps) {
        input->InjectPointer(PointerPhase::Down, from);
        Step();
        for (int i = 1; i <= steps; ++i) {
            input->InjectPointer(PointerPhase::Move, from + (to - from) * (static_cast<float>(i) / steps));
            Step();
        }
        input->InjectPointer(PointerPhase::Up, to);
        Step();
    }

    ScrollView* scroll;
    Button* item;
    int clicks = 0;
};

TEST_F(ScrollViewTest, NormalisedPositionMapsTheContentRange) {
    // Top of the list at the top of the view: 1. The view spans screen y 760..1160.
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);
    EXPECT_NEAR(ContentTop(), 1160, 1e-3f);
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(scroll->Content()->ScreenRect().min.y, 760, 1e-3f);
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.25f, 1e-5f);
    EXPECT_NEAR(ContentTop(), 1160 + 0.75f * 800, 1e-2f);
    scroll->SetVerticalNormalizedPosition(7);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);
    EXPECT_FLOAT_EQ(scroll->HorizontalNormalizedPosition(), 0);  // nothing to scroll sideways

    scroll->Content()->SetSizeDelta({0, 300});  // shorter than the view
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);
}

TEST_F(ScrollViewTest, DraggingScrollsStopsAtTheEndsAndCancelsTheClick) {
    scroll->SetInertia(false);
    Drag(Screen({0, 150}), Screen({0, 350}), 4);  // the item lies under the press
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(ContentTop(), 1160 + 200, 1e-2f);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1 - 200.0f / 800, 1e-4f);

    Drag(Screen({0, 0}), Screen({0, 2000}), 2);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0);
    Drag(Screen({0, 0}), Screen({0, -3000}), 2);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);

    // A short press on the item is a click, not a drag.
    Tap(Screen({0, 150}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollViewTest, InertiaCoastsAfterTheReleaseAndComesToRest) {
    Drag(Screen({0, 0}), Screen({0, 200}), 4);
    const float released = ContentTop();
    Step();
    EXPECT_GT(ContentTop(), released);
    EXPECT_GT(scroll->Velocity().y, 0);
    Step(600);
    EXPECT_EQ(scroll->Velocity(), glm::vec2(0));
    const float rest = ContentTop();
    Step(5);
    EXPECT_FLOAT_EQ(ContentTop(), rest);
}

TEST_F(ScrollViewTest, ContentIsClippedAndHiddenRowsTakeNoPress) {
    // The row straddles the view's top edge (screen y 1160): its lower half shows, its upper is cut.
    scroll->SetVerticalNormalizedPosition(1 - 50.0f / 800);
    Step();
    const Graphic* rowImage = item->Owner().GetComponent<Image>();
    int rowCommands = 0;
    for (const CanvasCommand& c : system->DrawList().commands) {
        if (c.color != Color::White() || c.size != glm::vec2(400, 100)) continue;
        ++rowCommands;
        EXPECT_EQ(c.clip, glm::vec4(340, 760, 740, 1160));
    }
    EXPECT_EQ(rowCommands, 1);
    const UiRect row = item->Rect()->ScreenRect();
    ASSERT_NEAR(row.min.y, 1110, 1e-2f);
    const glm::vec2 shown{row.Center().x, 1135}, cut{row.Center().x, 1185};
    EXPECT_EQ(system->HitTest(shown).graphic, rowImage);
    EXPECT_EQ(system->HitTest(cut).graphic, nullptr);
    Tap(cut);
    EXPECT_EQ(clicks, 0);
    Tap(shown);
    EXPECT_EQ(clicks, 1);

    scroll->SetVerticalNormalizedPosition(0);  // the row is now far above the view
    Step();
    EXPECT_EQ(system->HitTest(item->Rect()->ScreenCenter()).graphic, nullptr);
    Tap(item->Rect()->ScreenCenter());
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace mw
