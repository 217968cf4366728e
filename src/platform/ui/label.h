#pragma once
// Label: a line or block of text in the element's rectangle. Sizes are in canvas units. Wrapping
// breaks at spaces (and inside words longer than a line); '\n' always breaks. Auto-size shrinks the
// font, one unit at a time down to MinFontSize, until the text fits the rectangle. Text that still
// does not fit overflows (it is not cut).
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/graphic.h"

namespace mw {

enum class TextAlignH : std::uint8_t { Left, Center, Right };
enum class TextAlignV : std::uint8_t { Top, Middle, Bottom };

class Label : public Graphic {
    MW_COMPONENT(Label, Graphic)

  public:
    static constexpr const char* kDefaultFont = "DejaVuSans";
    static void Describe(TypeBuilder<Label>& t);

    const std::string& Text() const { return _text; }
    void SetText(std::string text);
    const std::string& FontName() const { return _fontName; }
    // An unknown font logs one error and the label keeps drawing with the default font.
    void SetFontName(std::string name);
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size);
    TextAlignH AlignH() const { return _alignH; }
    void SetAlignH(TextAlignH a) { _alignH = a; }
    TextAlignV AlignV() const { return _alignV; }
    void SetAlignV(TextAlignV a) { _alignV = a; }
    bool Wrap() const { return _wrap; }
    void SetWrap(bool on) { _wrap = on; }
    bool UpperCase() const { return _upperCase; }
    void SetUpperCase(bool on) { _upperCase = on; }
    bool AutoSize() const { return _autoSize; }
    void SetAutoSize(bool on) { _autoSize = on; }
    float MinFontSize() const { return _minFontSize; }
    void SetMinFontSize(float size);
    // Multiplier of the font's line height.
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing) { _lineSpacing = spacing; }

    // The text as laid out in the current rectangle: its lines (after upper-casing and wrapping,
    // without the breaking spaces) and the font size used (smaller than FontSize when auto-sized).
    const std::vector<std::string>& Lines();
    float UsedFontSize();
    // Width of `text` on one line at `size`, in canvas units.
    float MeasureWidth(std::string_view text, float size);

    void Emit(const CanvasEmitContext& ctx) override;
    // Loads the font early, so a bad font name is reported in headless runs too.
    void OnStart() override { ResolveFont(); }

  private:
    struct PlacedGlyph {
        glm::vec2 min, max;  // local, canvas units
        glm::vec4 uv;
    };
    const Font* ResolveFont();
    void Relayout();
    // Breaks the codepoints into [begin, end) line ranges at `size`; returns the widest line's width.
    float BreakLines(float size, float maxWidth, std::vector<std::pair<int, int>>& out);

    std::string _text;
    std::string _fontName = kDefaultFont;
    float _fontSize = 36;
    TextAlignH _alignH = TextAlignH::Left;
    TextAlignV _alignV = TextAlignV::Top;
    bool _wrap = true;
    bool _upperCase = false;
    bool _autoSize = false;
    float _minFontSize = 10;
    float _lineSpacing = 1;

    // Layout cache, rebuilt when any input above or the rectangle's size changes.
    std::shared_ptr<const Font> _font;
    std::string _fontLoaded;
    bool _fontFailed = false;
    struct Key {
        std::string text, font;
        float size = -1, minSize = 0, spacing = 0;
        glm::vec2 rect{-1};
        bool wrap = false, upper = false, autoSize = false;
        TextAlignH h{};
        TextAlignV v{};
    } _key;
    std::u32string _codepoints;
    std::vector<std::pair<int, int>> _ranges, _scratchRanges;
    std::vector<std::string> _lines;
    std::vector<PlacedGlyph> _placed;
    float _usedSize = 0;
};

template <>
struct EnumNames<TextAlignH> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"Left", "Center", "Right"};
    static constexpr long long values[] = {0, 1, 2};
};
template <>
struct EnumNames<TextAlignV> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"Top", "Middle", "Bottom"};
    static constexpr long long values[] = {0, 1, 2};
};

}  // namespace mw
