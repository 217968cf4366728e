/*
 * Lays text out as positioned glyph quads and emits one canvas command per quad. Setters only
 * store values; Relayout compares them and the rectangle's size with the key of the last layout
 * and rebuilds when something differs. A rebuild resolves the font, decodes the text, has
 * BreakLines choose the line ranges (again at each smaller size when auto-sizing) and places
 * glyphs along baselines. Lines, UsedFontSize and Emit call Relayout first, so they work from a
 * current layout. MeasureWidth stays outside that cache and shares only the font.
 */
#include "platform/ui/label.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/utf8.h"

namespace mw {

void Label::Describe(TypeBuilder<Label>& t) {
    t.Field("Text", &Label::_text);
    t.Field("Font", &Label::_fontName);
    t.Property<float>(
        "FontSize", [](const Label& l) { return l.FontSize(); }, [](Label& l, float v) { l.SetFontSize(v); });
    t.Field("AlignH", &Label::_alignH);
    t.Field("AlignV", &Label::_alignV);
    t.Field("Wrap", &Label::_wrap);
    t.Field("UpperCase", &Label::_upperCase);
    t.Field("AutoSize", &Label::_autoSize);
    t.Property<float>(
        "MinFontSize", [](const Label& l) { return l.MinFontSize(); },
        [](Label& l, float v) { l.SetMinFontSize(v); });
    t.Field("LineSpacing", &Label::_lineSpacing);
}

void Label::SetText(std::string text) {
    _text = std::move(text);
}
void Label::SetFontName(std::string name) {
    _fontName = std::move(name);
}

void Label::SetFontSize(float size) {
    if (!std::isfinite(size) || size <= 0) {
        Log::Warning("Label : font size must be positive; keeping " + std::to_string(_fontSize));
        return;
    }
    _fontSize = size;
}

void Label::SetMinFontSize(float size) {
    // Unlike SetFontSize, a bad value is replaced by 1 rather than refused, which keeps the lower
    // limit of auto-sizing above zero.
    _minFontSize = std::isfinite(size) && size > 0 ? size : 1;
}

const Font* Label::ResolveFont() {
    // The second condition covers the first call, when both names may already be equal.
    // _fontLoaded takes the requested name even when the default font stands in, so the error is
    // logged once per name and not at every layout. If the default is missing too, _fontFailed
    // stops further lookups until the name changes.
    if (_fontLoaded != _fontName || (!_font && !_fontFailed)) {
        _fontLoaded = _fontName;
        _fontFailed = false;
        _font = Font::Get(_fontName);
        if (!_font) {
            Log::Error("Label : \"" + Owner().Name() + "\" uses the unknown font \"" + _fontName +
                       "\"; drawing with " + kDefaultFont);
            _font = Font::Get(kDefaultFont);
            _fontFailed = !_font;
        }
    }
    return _font.get();
}

// Measures the text as given, without upper-casing or line breaking, and returns 0 when no font
// can be had. Kerning belongs to a pair of glyphs, so the first one adds none.
float Label::MeasureWidth(std::string_view text, float size) {
    const Font* font = ResolveFont();
    if (!font) return 0;
    std::u32string cps;
    utf8::Decode(text, cps);
    float w = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (i > 0) w += font->Kerning(cps[i - 1], cps[i]) * size;
        w += font->GlyphOf(cps[i]).advance * size;
    }
    return w;
}

// Greedy single pass over _codepoints; Relayout must have resolved _font and decoded the text
// before. Empty text still yields one empty range, and a trailing newline adds an empty last line.
float Label::BreakLines(float size, float maxWidth, std::vector<std::pair<int, int>>& out) {
    const Font& font = *_font;
    out.clear();
    const int n = static_cast<int>(_codepoints.size());
    auto measure = [&](int begin, int end) {
        float w = 0;
        for (int i = begin; i < end; ++i) {
            if (i > begin) w += font.Kerning(_codepoints[i - 1], _codepoints[i]) * size;
            w += font.GlyphOf(_codepoints[i]).advance * size;
        }
        return w;
    };
    int lineStart = 0;
    int lastSpace = -1;
    float lineW = 0;
    for (int i = 0; i < n; ++i) {
        const char32_t cp = _codepoints[i];
        if (cp == U'\n') {
            out.emplace_back(lineStart, i);
            lineStart = i + 1;
            lineW = 0;
            lastSpace = -1;
            continue;
        }
        float adv = font.GlyphOf(cp).advance * size;
        if (i > lineStart) adv += font.Kerning(_codepoints[i - 1], cp) * size;
        // A space never starts a new line, it may hang over the edge. Requiring i > lineStart
        // leaves at least one character on each wrapped line, even when maxWidth is zero.
        if (_wrap && cp != U' ' && i > lineStart && lineW + adv > maxWidth) {
            // With glyphs 10 wide, no kerning and maxWidth 55, "one two" overflows at the 'w' (50
            // + 10): the line ends at the space as [0, 3), the next starts at index 4, and lineW
            // restarts at 10 for the 't'. Without a space the word itself is cut before i.
            if (lastSpace >= lineStart) {
                out.emplace_back(lineStart, lastSpace);
                lineStart = lastSpace + 1;
            } else {
                out.emplace_back(lineStart, i);
                lineStart = i;
            }
            lastSpace = -1;
            lineW = measure(lineStart, i);
            // The advance is worked out again because a character that now opens the line must not
            // carry kerning from the one before it.
            adv = font.GlyphOf(cp).advance * size;
            if (i > lineStart) adv += font.Kerning(_codepoints[i - 1], cp) * size;
        }
        if (cp == U' ') lastSpace = i;
        lineW += adv;
    }
    out.emplace_back(lineStart, n);

    float widest = 0;
    for (auto& [b, e] : out) {
        // Spaces that end a line take no room.
        int end = e;
        while (end > b && _codepoints[end - 1] == U' ') --end;
        widest = std::max(widest, measure(b, end));
    }
    return widest;
}

void Label::Relayout() {
    RectTransform* rt = Rect();
    const glm::vec2 rectSize = rt ? rt->Size() : glm::vec2(0);
    // Compared field by field so that an unchanged label costs no copy of its text.
    if (_key.text == _text && _key.font == _fontName && _key.size == _fontSize &&
        _key.minSize == _minFontSize && _key.spacing == _lineSpacing && _key.rect == rectSize &&
        _key.wrap == _wrap && _key.upper == _upperCase && _key.autoSize == _autoSize && _key.h == _alignH &&
        _key.v == _alignV)
        return;
    // The key's initial size of -1 can't equal a positive font size, so the first call always gets
    // here and lays out.
    _key = Key{_text, _fontName,  _fontSize, _minFontSize, _lineSpacing, rectSize,
               _wrap, _upperCase, _autoSize, _alignH,      _alignV};
    // Cleared before the early return below, so a label without a font or rectangle shows no
    // leftovers of its previous layout.
    _lines.clear();
    _placed.clear();
    _ranges.clear();
    const Font* font = ResolveFont();
    if (!font || !rt) return;

    _codepoints.clear();
    utf8::Decode(_text, _codepoints);
    // Upper-casing comes before breaking because the widths measured must be those of the glyphs
    // drawn.
    if (_upperCase)
        for (char32_t& cp : _codepoints) cp = utf8::ToUpper(cp);

    const UiRect rect = rt->LocalRect();
    const float maxWidth = rect.Size().x;
    const float lineFactor = (font->Ascent() - font->Descent() + font->LineGap()) * _lineSpacing;
    // The last line counts only from ascent to descent, so line spacing doesn't affect a single
    // line. With lineFactor 1.2, ascent minus descent 1 and size 10, three lines take 2 * 12 + 10
    // = 34.
    auto blockHeight = [&](std::size_t lines, float size) {
        if (lines == 0) return 0.0f;
        return static_cast<float>(lines - 1) * lineFactor * size + (font->Ascent() - font->Descent()) * size;
    };

    float size = _fontSize;
    float widest = BreakLines(size, maxWidth, _ranges);
    if (_autoSize) {
        // A minimum above the font size is lowered to it, so auto-sizing never enlarges text.
        const float minSize = std::min(_minFontSize, _fontSize);
        while (size > minSize &&
               (widest > maxWidth + 1e-3f || blockHeight(_ranges.size(), size) > rect.Size().y + 1e-3f)) {
            // The last step lands exactly on the minimum: 36.5 with a minimum of 35 goes 35.5,
            // then 35. Lines are broken again each time, since smaller glyphs wrap elsewhere.
            size = std::max(minSize, size - 1);
            widest = BreakLines(size, maxWidth, _ranges);
        }
    }
    _usedSize = size;

    const float lineHeight = lineFactor * size;
    const float block = blockHeight(_ranges.size(), size);
    // Y grows upwards, so lines are laid from the top down. For a block 34 high centred in
    // -50..50, top is 17; an ascent of 0.8 at size 10 puts the first baseline at 9.
    float top = rect.max.y;
    if (_alignV == TextAlignV::Middle)
        top = rect.Center().y + block * 0.5f;
    else if (_alignV == TextAlignV::Bottom)
        top = rect.min.y + block;
    const float firstBaseline = top - font->Ascent() * size;

    for (std::size_t li = 0; li < _ranges.size(); ++li) {
        auto [b, e] = _ranges[li];
        // Trailing spaces are left out of the width, as in BreakLines, so they don't shift centred
        // or right-aligned text.
        int end = e;
        while (end > b && _codepoints[static_cast<std::size_t>(end - 1)] == U' ') --end;
        std::string line;
        for (int i = b; i < e; ++i) utf8::Append(_codepoints[static_cast<std::size_t>(i)], line);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        _lines.push_back(std::move(line));

        float width = 0;
        for (int i = b; i < end; ++i) {
            if (i > b) width += font->Kerning(_codepoints[i - 1], _codepoints[i]) * size;
            width += font->GlyphOf(_codepoints[i]).advance * size;
        }
        float pen = rect.min.x;
        if (_alignH == TextAlignH::Center)
            pen = rect.Center().x - width * 0.5f;
        else if (_alignH == TextAlignH::Right)
            pen = rect.max.x - width;
        const float baseline = firstBaseline - static_cast<float>(li) * lineHeight;
        for (int i = b; i < end; ++i) {
            const char32_t cp = _codepoints[static_cast<std::size_t>(i)];
            if (i > b) pen += font->Kerning(_codepoints[i - 1], cp) * size;
            const Font::Glyph& g = font->GlyphOf(cp);
            // A glyph with an empty box gets no quad, but the pen still moves on by its advance.
            if (g.max.x > g.min.x && g.max.y > g.min.y)
                _placed.push_back({{pen + g.min.x * size, baseline + g.min.y * size},
                                   {pen + g.max.x * size, baseline + g.max.y * size},
                                   g.uv});
            pen += g.advance * size;
        }
    }
}

const std::vector<std::string>& Label::Lines() {
    Relayout();
    return _lines;
}

float Label::UsedFontSize() {
    Relayout();
    return _usedSize;
}

// Colour and tint are applied here and are not part of the layout key, so a fade or colour change
// reuses the placed glyphs.
void Label::Emit(const CanvasEmitContext& ctx) {
    Relayout();
    if (_placed.empty() || !_font) return;
    const Color c{_color.r * ctx.tint.r, _color.g * ctx.tint.g, _color.b * ctx.tint.b,
                  _color.a * ctx.tint.a * ctx.alpha};
    if (c.a <= 0) return;
    for (const PlacedGlyph& g : _placed) {
        CanvasCommand cmd = ctx.Place(g.min, g.max);
        cmd.color = c;
        cmd.texture = _font->Atlas();
        cmd.uv = g.uv;
        ctx.list->commands.push_back(std::move(cmd));
    }
}

}  // namespace mw
