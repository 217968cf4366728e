// Text layout: wrapping, breaking, upper case, auto-size and the glyph commands.
#include "platform/ui/label.h"
#include "ui_fixture.h"

namespace mw {
namespace {

// Measures how Label breaks, sizes and draws its text. MakeLabel puts a label of font size 40 in
// the middle of the canvas, and each test then changes its settings and reads lines, font size or
// draw commands back. Widths come from MeasureWidth or are compared with the rectangle, so no
// glyph width is written down as a number.
class LabelTest : public test::UiTest {
  protected:
    Label& MakeLabel(const std::string& text, glm::vec2 size) {
        auto& l = Box("Label", {0, 0}, size).AddComponent<Label>();
        l.SetText(text);
        l.SetFontSize(40);
        return l;
    }
};

TEST_F(LabelTest, WrapsAtSpacesBreaksLongWordsAndHonoursNewlines) {
    Label& probe = MakeLabel("", {100, 100});
    const float two = probe.MeasureWidth("abcd abcd", 40);
    ASSERT_GT(two, 0);

    struct Case {
        const char* text;
        float width;
        bool wrap, upper;
        std::vector<std::string> lines;
    };
    // Widths are relative to the font: two + 1 holds two words but not three, and half of two
    // holds one word plus half a space, so a fifth letter no longer fits. Spaces at a break are
    // dropped, upper case reaches beyond ASCII, and empty text still gives one empty line.
    const Case cases[] = {
        {"abcd abcd abcd abcd ab", two + 1, true, false, {"abcd abcd", "abcd abcd", "ab"}},
        {"abcd abcd abcd", two + 1, false, false, {"abcd abcd abcd"}},
        {"abcd\nabcd abcd", two + 1, true, false, {"abcd", "abcd abcd"}},
        {"abcdabcdabcd", two * 0.5f, true, false, {"abcd", "abcd", "abcd"}},
        {"city 4/10 é", 1000, true, true, {"CITY 4/10 É"}},
        {"", 100, true, false, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        probe.Rect()->SetSizeDelta({c.width, 1000});
        probe.SetText(c.text);
        probe.SetWrap(c.wrap);
        probe.SetUpperCase(c.upper);
        EXPECT_EQ(probe.Lines(), c.lines);
    }
}

TEST_F(LabelTest, GlyphsDrawFromAnAlphaAtlasInsideTheRect) {
    Label& l = MakeLabel("Hi there", {600, 100});
    l.SetAlignH(TextAlignH::Center);
    l.SetAlignV(TextAlignV::Middle);
    l.SetColor({0, 1, 0, 1});
    Step();
    const auto& cmds = system->DrawList().commands;
    ASSERT_EQ(cmds.size(), 7u);  // the space draws nothing
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const CanvasCommand& c : cmds) {
        ASSERT_TRUE(c.texture);
        EXPECT_EQ(c.texture->channels, 1);
        EXPECT_EQ(c.color, (Color{0, 1, 0, 1}));
        left = std::min(left, c.center.x - c.size.x / 2);
        right = std::max(right, c.center.x + c.size.x / 2);
        bottom = std::min(bottom, c.center.y - c.size.y / 2);
        top = std::max(top, c.center.y + c.size.y / 2);
    }
    // Centred both ways around the screen centre, and within the rectangle.
    EXPECT_NEAR((left + right) / 2, 540, 3);
    // The looser vertical limit leaves room for ink that is not centred in its line, as this text
    // has no letters below the baseline.
    EXPECT_NEAR((bottom + top) / 2, 960, 8);
    EXPECT_GT(left, 540 - 300);
    EXPECT_LT(top, 960 + 50);
}

TEST_F(LabelTest, AutoSizeShrinksUntilTheTextFits) {
    Label& l = MakeLabel("a rather long sentence that cannot fit", {300, 60});
    l.SetAutoSize(true);
    l.SetMinFontSize(8);
    // 40 is the ceiling here and 8 the floor; a result strictly under 40 shows that shrinking took
    // place.
    const float used = l.UsedFontSize();
    EXPECT_LT(used, 40);
    EXPECT_GE(used, 8);
    float widest = 0;
    for (const std::string& line : l.Lines()) widest = std::max(widest, l.MeasureWidth(line, used));
    EXPECT_LE(widest, 300);
    l.SetAutoSize(false);
    EXPECT_FLOAT_EQ(l.UsedFontSize(), 40);
    EXPECT_GT(l.Lines().size(), 1u);
}

TEST_F(LabelTest, UnknownFontFallsBackWithOneError) {
    LogCapture log;
    Label& l = MakeLabel("x", {100, 100});
    l.SetFontName("NoSuchFont");
    // Three frames with the same bad name must still log once.
    Step(3);
    EXPECT_EQ(log.Count(LogLevel::Error, "Label : "), 1u);
    EXPECT_EQ(l.Lines(), (std::vector<std::string>{"x"}));
    l.SetFontName("DejaVuSans-Bold");
    EXPECT_EQ(l.Lines(), (std::vector<std::string>{"x"}));
}

}  // namespace
}  // namespace mw
