#pragma once
// Font: a TrueType face rasterised once into a glyph atlas (a one-channel CanvasTexture) at a fixed
// pixel height, then scaled to any size. Covers printable ASCII, Latin-1 and common punctuation
// (dashes, quotes, ellipsis, euro); anything else draws as '?'.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/log.h"
#include "platform/ui/canvas_draw_list.h"

namespace mw {

class Font {
  public:
    // The atlas's glyph height in pixels; drawing much larger than this softens the edges.
    static constexpr float kBakeSize = 64;

    struct Glyph {
        // At font size 1: the quad relative to the pen on the baseline (y up), and the advance.
        glm::vec2 min{0};
        glm::vec2 max{0};
        float advance = 0;
        glm::vec4 uv{0};  // (u0, v0, u1, v1), v0 the quad's top
    };

    // "DejaVuSans" and "DejaVuSans-Bold" (the system DejaVu files); any other name is a TrueType file
    // under assets/resources (name + ".ttf"). Cached per name. nullptr with an error line when the file
    // is missing or not a font.
    static std::shared_ptr<const Font> Get(std::string_view name);
    // Starts building one of the two system faces on a thread of its own (others are ignored), so
    // the first Get finds it made or waits only for the rest. The app asks for them before its
    // window opens: the first frame draws text, and the window takes longer than the atlas.
    static void Prefetch(std::string_view name);
    // What a load found (font.cpp).
    struct Loaded;

    const std::string& Name() const { return _name; }
    // At font size 1 (multiply by the size).
    float Ascent() const { return _ascent; }
    float Descent() const { return _descent; }  // negative
    float LineGap() const { return _lineGap; }
    const Glyph& GlyphOf(char32_t codepoint) const;
    float Kerning(char32_t left, char32_t right) const;
    const std::shared_ptr<const CanvasTexture>& Atlas() const { return _atlas; }

    ~Font();

  private:
    Font() = default;
    // What Get finds for `name`, with the lines to log (the thread that asks logs them).
    static Loaded Load(const std::string& name);
    struct Face;
    static std::shared_ptr<const Font> Build(std::string name, std::unique_ptr<Face> face,
                                             std::vector<std::pair<LogLevel, std::string>>& messages);

    std::string _name;
    std::unique_ptr<Face> _face;  // the file and stb_truetype's view of it
    float _ascent = 0, _descent = 0, _lineGap = 0;
    float _scale = 0;  // stb units to size-1 units
    std::unordered_map<char32_t, Glyph> _glyphs;
    Glyph _fallback;
    std::shared_ptr<const CanvasTexture> _atlas;
};

}  // namespace mw
