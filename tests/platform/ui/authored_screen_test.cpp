// A screen written as scene JSON: every canvas type loads from its field table and works once loaded.
#include <cstdint>
#include <vector>

#include "platform/core/scene_loader.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/toggle.h"
#include "ui_fixture.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace mw {
namespace {

using nlohmann::json;

class AuthoredTest : public test::UiTest {};

// Adds the type to a set of transform fields. Rt({}) passes a null value, which nlohmann::json
// turns into an object on the first write by key.
json Rt(json fields) {
    fields["type"] = "RectTransform";
    return fields;
}

// Loads a whole HUD, then checks it from three sides: layout and text, the draw list, and taps on
// the button and the toggle.
TEST_F(AuthoredTest, AScreenAuthoredInJsonLoadsAndTakesPresses) {
    // A 4 x 2 red PNG under resources/sprites.
    std::vector<std::uint8_t> px(4 * 2 * 4, 0);
    // Sets the red and alpha bytes of each RGBA pixel; green and blue keep the 0 they were filled
    // with.
    for (std::size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 3] = 255;
    std::filesystem::create_directories(assets.Path() / "resources/sprites");
    // The last argument is the row stride in bytes, 4 pixels * 4 channels = 16. The file has to
    // exist before the scene loads, since the Image refers to it as "sprites/red".
    ASSERT_TRUE(stbi_write_png((assets.Path() / "resources/sprites/red.png").string().c_str(), 4, 2, 4,
                               px.data(), 16));

    // In nlohmann::json a braced list becomes an object when each item is a pair that starts with
    // a string, and an array otherwise. That is why "components" and "children" need one more
    // level of braces than an object does.
    const json doc = {
        {"objects",
         {{{"name", "Hud"},
           {"transform", Rt({})},
           {"components", {{{"type", "Canvas"}, {"SortOrder", 3}, {"MatchWidthOrHeight", 0.5}}}},
           {"children",
            {{{"name", "Panel"},
              {"transform", Rt({{"AnchorMin", {0, 0}}, {"AnchorMax", {1, 1}}, {"SizeDelta", {0, 0}}})},
              {"components", {{{"type", "UIGroup"}, {"Alpha", 0.5}, {"BlocksInput", true}}}},
              {"children",
               {{{"name", "Retry"},
                 {"transform", Rt({{"AnchorMin", {1, 1}},
                                   {"AnchorMax", {1, 1}},
                                   {"Pivot", {1, 1}},
                                   {"AnchoredPosition", {-20, -20}},
                                   {"SizeDelta", {120, 120}}})},
                 {"components",
                  {{{"type", "Image"},
                    {"Sprite", "sprites/red"},
                    {"PreserveAspect", true},
                    {"Color", "#FFFFFF80"}},
                   {{"type", "Button"}, {"Feedback", "Scale"}, {"PressedScale", 0.9}}}},
                 {"children",
                  {{{"name", "Caption"},
                    {"transform", Rt({{"AnchorMin", {0, 0}}, {"AnchorMax", {1, 1}}, {"SizeDelta", {0, 0}}})},
                    {"components",
                     {{{"type", "Label"},
                       {"Text", "retry"},
                       {"UpperCase", true},
                       {"AlignH", "Center"},
                       {"Font", "DejaVuSans-Bold"},
                       {"RaycastTarget", false}}}}}}}},
                {{"name", "Sound"},
                 {"transform", Rt({{"SizeDelta", {100, 60}}})},
                 {"components",
                  {{{"type", "Image"}, {"Shape", "Circle"}},
                   {{"type", "Toggle"},
                    {"IsOn", true},
                    {"Checkmark", {{"ref", "Hud/Panel/Sound/Knob"}, {"component", "Image"}}}}}},
                 {"children",
                  {{{"name", "Knob"},
                    {"transform", Rt({{"SizeDelta", {40, 40}}})},
                    {"components", {{{"type", "Image"}, {"CornerRadius", 8}}}}}}}}}}}}}}}}};
    LogCapture log;
    Scene& s = engine->CreateScene("Authored");
    engine->SetActiveScene(s);
    ASSERT_TRUE(SceneLoader::LoadInto(*engine, s, doc, "hud.scene.json"));
    // Field errors are logged, so the log is checked besides the return value. The first captured
    // line is printed on failure to show what went wrong.
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 0u) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    Step();

    SceneObject* retry = s.Find("Hud/Panel/Retry");
    ASSERT_TRUE(retry);
    // Scale sqrt(1) at 1080 x 1920: the top-right corner, 20 units in.
    const UiRect r = static_cast<RectTransform&>(retry->GetTransform()).ScreenRect();
    EXPECT_NEAR(r.max.x, 1060, 1e-3f);
    EXPECT_NEAR(r.max.y, 1900, 1e-3f);
    // The text is authored in lower case, so the capitals come from UpperCase.
    EXPECT_EQ(s.Find("Hud/Panel/Retry/Caption")->GetComponent<Label>()->Lines(),
              (std::vector<std::string>{"RETRY"}));

    int clicks = 0;
    retry->GetComponent<Button>()->OnClick.Subscribe([&] { ++clicks; });
    // The centre is (1060 - 60, 1900 - 60) = (1000, 1840). The caption stretches over the whole
    // button, and with RaycastTarget off it lets the press through.
    Tap(r.Center());
    EXPECT_EQ(clicks, 1);

    // The sprite is 2:1, so the 120 x 120 rect draws it 120 x 60, at half alpha twice over.
    bool found = false;
    for (const CanvasCommand& c : system->DrawList().commands) {
        // Picks out the sprite by its four channels, the number the PNG was written with.
        if (c.texture && c.texture->channels == 4) {
            found = true;
            EXPECT_EQ(c.texture->width, 4);
            EXPECT_NEAR(c.size.x, 120, 1e-3f);
            EXPECT_NEAR(c.size.y, 60, 1e-3f);
            // The image's alpha 0x80 is 128 / 255, about 0.502; times the group's 0.5 that is
            // 0.251, which the tolerance allows for.
            EXPECT_NEAR(c.color.a, 0.25f, 0.01f);
        }
    }
    EXPECT_TRUE(found);

    auto* sound = s.Find("Hud/Panel/Sound")->GetComponent<Toggle>();
    // The reference names the Knob, a child that comes after the toggle in the document, so it can
    // be resolved only once that child exists.
    ASSERT_TRUE(sound->Checkmark());
    EXPECT_TRUE(sound->Checkmark()->Enabled());
    // The middle of the 1080 x 1920 screen, where Sound sits. The Knob lies there too, and the tap
    // must still reach the toggle on its parent. One tap turns the authored IsOn off and disables
    // the checkmark with it.
    Tap(glm::vec2(540, 960));
    EXPECT_FALSE(sound->IsOn());
    EXPECT_FALSE(sound->Checkmark()->Enabled());
}

// Three bad values in one object: a sprite path that climbs out of its folder, an unknown fill
// name and a negative font size. Each has to be reported without stopping the others from loading.
TEST_F(AuthoredTest, BadAuthoredValuesAreReportedAndDefaulted) {
    LogCapture log;
    const json doc = {{"objects",
                       {{{"name", "C"},
                         {"transform", Rt({})},
                         {"components",
                          {{{"type", "Canvas"}},
                           {{"type", "Image"}, {"Sprite", "../../etc/passwd"}, {"Fill", "Sideways"}},
                           {{"type", "Label"}, {"FontSize", -3}}}}}}}};
    Scene& s = engine->CreateScene("Bad");
    // The result is not checked, because the test is about what remains after the errors: the
    // object C and its components must still exist.
    SceneLoader::LoadInto(*engine, s, doc, "bad.scene.json");
    EXPECT_GE(log.Count(LogLevel::Error, "sprite"), 1u);
    EXPECT_GE(log.Count(LogLevel::Error, "Sideways"), 1u);
    EXPECT_GE(log.Count("font size must be positive"), 1u);
    auto* img = s.Find("C")->GetComponent<Image>();
    // The refused path leaves the image without a sprite, and the unknown name leaves the fill at
    // None.
    EXPECT_FALSE(img->GetSprite());
    EXPECT_EQ(img->Fill(), ImageFill::None);
    // The size of -3 is dropped rather than clamped, which leaves the label at 36.
    EXPECT_FLOAT_EQ(s.Find("C")->GetComponent<Label>()->FontSize(), 36);
}

}  // namespace
}  // namespace mw
