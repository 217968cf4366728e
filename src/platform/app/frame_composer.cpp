/*
 * Builds the single draw list the renderer shows: a copy of the canvas's commands, followed by the
 * service screens on top. The constructor gives the renderer the list's address, and each Compose
 * refills that same list in place.
 */
#include "platform/app/frame_composer.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "platform/services/services.h"
#include "platform/ui/canvas_system.h"
#include "platform/ui/font.h"
#include "platform/ui/utf8.h"

namespace mw {
namespace {

// One centred line in the canvas's bold font: the simulated service screens' titles and buttons.
void DrawServiceText(CanvasDrawList& list, std::string_view text, glm::vec2 center, float pixelHeight,
                     Color color) {
    static const std::shared_ptr<const Font> font = Font::Get("DejaVuSans-Bold");
    if (!font || text.empty()) return;
    std::u32string cps;
    utf8::Decode(text, cps);
    // Scales the font so that ascent to descent fills pixelHeight: with 0.9, -0.3 and 24 pixels,
    // size is 24 / 1.2 = 20. The lower bound prevents division by zero.
    const float size = pixelHeight / std::max(font->Ascent() - font->Descent(), 1e-3f);
    float width = 0;
    // Must add up the same kerning and advances as the drawing loop, or the line would sit off
    // centre.
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (i > 0) width += font->Kerning(cps[i - 1], cps[i]) * size;
        width += font->GlyphOf(cps[i]).advance * size;
    }
    float pen = center.x - width * 0.5f;
    // With those figures and a centre at 100, the baseline is 100 - 6 = 94, and the text spans 88
    // to 112.
    const float baseline = center.y - (font->Ascent() + font->Descent()) * 0.5f * size;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (i > 0) pen += font->Kerning(cps[i - 1], cps[i]) * size;
        const Font::Glyph& g = font->GlyphOf(cps[i]);
        // A glyph with an empty box, such as a space, draws nothing but still moves the pen.
        if (g.max.x > g.min.x && g.max.y > g.min.y) {
            const glm::vec2 lo{pen + g.min.x * size, baseline + g.min.y * size};
            const glm::vec2 hi{pen + g.max.x * size, baseline + g.max.y * size};
            CanvasCommand cmd;
            cmd.center = (lo + hi) * 0.5f;
            cmd.size = hi - lo;
            cmd.color = color;
            cmd.texture = font->Atlas();
            cmd.uv = g.uv;
            list.commands.push_back(std::move(cmd));
        }
        pen += g.advance * size;
    }
}

}  // namespace

FrameComposer::FrameComposer(Engine& engine) : _engine(engine) {
    engine.GetModule<Services>().SetTextDrawer(DrawServiceText);
    engine.GetModule<Renderer>().SetCanvasSource(&_list);
}

void FrameComposer::Input() { _engine.GetModule<CanvasSystem>().SetScreenSize(Screen::Width(), Screen::Height()); }

void FrameComposer::Compose() {
    // Clear keeps the capacity: no allocation once the list has grown to a frame's size.
    _list.commands.clear();
    const CanvasDrawList& canvas = _engine.GetModule<CanvasSystem>().DrawList();
    _list.commands.insert(_list.commands.end(), canvas.commands.begin(), canvas.commands.end());
    if (Services* services = _engine.FindModule<Services>())
        services->Draw(_list, glm::vec2(Screen::Width(), Screen::Height()));
}

}  // namespace mw
