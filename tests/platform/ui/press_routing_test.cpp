// Which element a press reaches, when the world gets it instead, and the press_ui command.
#include "platform/core/command_table.h"
#include "platform/input/input_commands.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/toggle.h"
#include "ui_fixture.h"

namespace mw {
namespace {

// Follows taps from the input system to the one thing that should receive them: a button, toggle
// or text field on a canvas, or the world behind it. The picker answers with the same board object
// whatever the point, so a press the canvas lets through shows up in the board's counter, and an
// unchanged counter means that it did not get there. Input is injected first and takes effect as
// frames step. The last class drives the same routing through the press_ui command.
struct WorldPicker : IColliderPicker {
    SceneObject* object = nullptr;
    SceneObject* Pick(glm::vec2) override { return object; }
};

class WorldPress : public Component {
    MW_COMPONENT(WorldPress, Component)
  public:
    int downs = 0;
    void OnPointerDown() override { ++downs; }
};

class PressRoutingTest : public test::UiTest {
  protected:
    // The base constructor has already run, so the engine and the input exist; the picker is given
    // its object before it is handed over.
    PressRoutingTest() {
        world = &engine->CreateObject("Board").AddComponent<WorldPress>();
        picker.object = &world->Owner();
        input->SetColliderPicker(&picker);
    }
    WorldPicker picker;
    WorldPress* world;
};

TEST_F(PressRoutingTest, TopmostElementTakesThePress) {
    int below = 0, above = 0;
    // Below covers x from -150 to 150 and Above from -50 to 250, so 50 lies in both and -120 only
    // in the first.
    ButtonAt("Below", {0, 0}, {300, 300}, &below);
    Button& top = ButtonAt("Above", {100, 0}, {300, 300}, &above);

    Tap(Screen({50, 0}));    // where both overlap: the later sibling is drawn on top
    Tap(Screen({-120, 0}));  // only the lower one
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 1);

    // A button that is not interactable still takes the press; nothing beneath sees it.
    top.SetInteractable(false);
    Tap(Screen({50, 0}));
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 1);
    EXPECT_EQ(world->downs, 0);

    // A graphic that is not a raycast target is looked through.
    top.GetComponent<Image>()->SetRaycastTarget(false);
    Tap(Screen({50, 0}));
    EXPECT_EQ(below, 2);

    Tap(Screen({400, 600}));  // nothing of the canvas there
    EXPECT_EQ(world->downs, 1);
}

TEST_F(PressRoutingTest, GroupsDecideBetweenCanvasAndWorld) {
    int clicks = 0;
    SceneObject& panel = Box("Panel", {0, 0}, {600, 600});
    auto& group = panel.AddComponent<UIGroup>();
    panel.AddComponent<Image>();
    ButtonAt("Play", {0, 0}, {100, 100}, &clicks, &Rect(panel));

    struct Case {
        bool interactable, blocks;
        int clicks, worldDowns;  // after a tap on the button and one on the bare panel
    };
    // Blocking decides first: without it neither the panel nor the button is hit, even when
    // interactable, and both taps go to the world. With it the canvas keeps both taps, and the
    // interactable flag only settles whether the button clicks.
    const Case cases[] = {
        {true, true, 1, 0},    // shown screen: the button works, the panel hides the world
        {false, true, 0, 0},   // disabled but still in front: presses die on it
        {false, false, 0, 2},  // hidden screen: transparent, both taps reach the world
        {true, false, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.interactable) + std::to_string(c.blocks));
        clicks = 0;
        world->downs = 0;
        group.SetInteractable(c.interactable);
        group.SetBlocksInput(c.blocks);
        // The panel reaches 300 from the centre and the button 50, so the second tap meets the
        // bare panel.
        Tap(Screen({0, 0}));
        Tap(Screen({200, 200}));
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(world->downs, c.worldDowns);
    }
}

TEST_F(PressRoutingTest, AnOpaquePanelOfAnotherCanvasBlocksLowerCanvases) {
    int clicks = 0;
    ButtonAt("Under", {0, 0}, {100, 100}, &clicks);
    SceneObject& popupCanvas = engine->CreateObject<RectTransform>("Popup");
    popupCanvas.AddComponent<Canvas>().SetSortOrder(10);
    // Anchors spread over the whole canvas with a zero sizeDelta make the shade cover the full
    // screen.
    SceneObject& shade = Element("Shade", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, &Rect(popupCanvas));
    shade.AddComponent<Image>().SetColor(Color::Clear());  // invisible, still in the way
    Tap(Screen({0, 0}));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(world->downs, 0);
    shade.SetActive(false);
    Tap(Screen({0, 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(PressRoutingTest, ClickNeedsTheReleaseOverTheSameButton) {
    int clicks = 0;
    Button& b = ButtonAt("B", {0, 0}, {200, 200}, &clicks);
    b.SetFeedback(PressFeedback::Scale);
    input->InjectPointer(PointerPhase::Down, Screen({0, 0}));
    Step();
    EXPECT_TRUE(b.IsPressed());
    EXPECT_NEAR(system->DrawList().commands[0].size.x, 200 * b.PressedScale(), 1e-3f);
    input->InjectPointer(PointerPhase::Move, Screen({400, 0}));
    Step();
    EXPECT_FALSE(b.IsPressed());
    input->InjectPointer(PointerPhase::Up, Screen({400, 0}));
    Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(world->downs, 0);  // the press began on the canvas and stays there

    // Released back over it after wandering off: a click.
    input->InjectPointer(PointerPhase::Down, Screen({0, 0}));
    Step();
    input->InjectPointer(PointerPhase::Move, Screen({400, 0}));
    Step();
    // There is no move back first: the release position itself, 50 from the centre of a button
    // reaching 100, decides the click.
    input->InjectPointer(PointerPhase::Up, Screen({50, 0}));
    Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(PressRoutingTest, TogglesInAGroupAndTextFieldFocus) {
    SceneObject& groupObject = Box("Tabs", {0, 0}, {600, 100});
    auto& group = groupObject.AddComponent<ToggleGroup>();
    std::vector<Toggle*> tabs;
    for (int i = 0; i < 3; ++i) {
        SceneObject& o = Box("Tab" + std::to_string(i), {static_cast<float>(i - 1) * 200, 0}, {180, 100},
                             &Rect(groupObject));
        o.AddComponent<Image>();
        auto& t = o.AddComponent<Toggle>();
        t.SetGroup(&group);
        tabs.push_back(&t);
    }
    Step();
    EXPECT_EQ(group.ActiveToggle(), tabs[0]);  // without switch-off one is always on
    Tap(Screen({200, 0}));
    EXPECT_EQ(group.ActiveToggle(), tabs[2]);
    EXPECT_FALSE(tabs[0]->IsOn());
    // A second tap on the active tab must not switch it off, or the group would be left with none
    // on.
    Tap(Screen({200, 0}));
    EXPECT_TRUE(tabs[2]->IsOn());

    SceneObject& fieldObject = Box("Name", {0, -300}, {400, 80});
    fieldObject.AddComponent<Image>();
    auto& field = fieldObject.AddComponent<TextField>();
    field.SetCharacterLimit(4);
    std::string submitted;
    field.OnSubmit.Subscribe([&](const std::string& s) { submitted = s; });
    // Text typed without focus is dropped, not kept for later: after the tap the field starts from
    // empty.
    input->InjectText("ab");
    Step();
    EXPECT_EQ(field.Text(), "");  // not focused yet
    Tap(Screen({0, -300}));
    EXPECT_TRUE(field.IsFocused());
    // The limit counts characters, not bytes: "héll" is four characters but five bytes in UTF-8.
    // One backspace then leaves "hél".
    input->InjectText("héllo");
    Step();
    EXPECT_EQ(field.Text(), "héll");
    input->InjectKey(Key::Backspace, true);
    input->InjectKey(Key::Backspace, false);
    Step(2);
    input->InjectKey(Key::Enter, true);
    Step();
    EXPECT_EQ(submitted, "hél");
    EXPECT_FALSE(field.IsFocused());
}

class PressUiCommandTest : public PressRoutingTest {
  protected:
    nlohmann::json Run(const std::string& path) {
        RegisterInputCommands();
        return (*CommandTable::Global().Find("press_ui"))(*engine, {{"cmd", "press_ui"}, {"path", path}});
    }
    // An empty string means that the command went through, so a call expected to succeed also taps
    // the button.
    std::string ErrorOf(const std::string& path) {
        try {
            Run(path);
        } catch (const CommandError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(PressUiCommandTest, TapsTheCentreOrSaysWhyNot) {
    int clicks = 0;
    SceneObject& menu = Box("Menu", {0, 0}, {1000, 1000});
    menu.AddComponent<Image>();
    Button& play = ButtonAt("Play", {100, -200}, {200, 100}, &clicks, &Rect(menu));
    // The caption sits at the centre of Play, so tapping either centre gives the same point.
    Box("Caption", {0, 0}, {10, 10}, &play.GetTransform());
    Step();

    auto answer = Run("Canvas/Menu/Play/Caption");  // a child of the button presses the button
    Step(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(answer["x"].get<float>(), Screen({100, -200}).x, 1e-3f);
    EXPECT_NEAR(answer["y"].get<float>(), Screen({100, -200}).y, 1e-3f);

    EXPECT_NE(ErrorOf("Canvas/Menu").find("not pressable"), std::string::npos);
    EXPECT_NE(ErrorOf("Canvas/Nope").find("no object"), std::string::npos);

    SceneObject& cover = Box("Cover", {0, 0}, {1080, 1920});
    cover.AddComponent<Image>();
    EXPECT_NE(ErrorOf("Canvas/Menu/Play").find("covered by \"Canvas/Cover\""), std::string::npos);
    // Being covered depends on what would take the press, not on what is drawn on top: a cover
    // that blocks nothing is looked through.
    cover.AddComponent<UIGroup>().SetBlocksInput(false);
    EXPECT_EQ(ErrorOf("Canvas/Menu/Play"), "");
    Step(2);
    // The second click comes from the successful ErrorOf call above; the refused calls pressed
    // nothing.
    EXPECT_EQ(clicks, 2);

    menu.AddComponent<UIGroup>().SetInteractable(false);
    EXPECT_NE(ErrorOf("Canvas/Menu/Play").find("not interactable"), std::string::npos);
    // The group is still not interactable, yet the answer must name the inactive state, so that
    // reason takes precedence.
    menu.SetActive(false);
    EXPECT_NE(ErrorOf("Canvas/Menu/Play").find("inactive"), std::string::npos);
}

}  // namespace
}  // namespace mw
