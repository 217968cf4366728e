#include "platform/ui/font.h"

#include <fstream>
#include <iterator>
#include <map>

#include "platform/core/asset_database.h"
#include "platform/core/log.h"

// Static: another folder may carry its own copy of stb_truetype.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace mw {

namespace {
constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr int kAtlasSize = 1024;

struct Range {
    int first;
    int count;
};
// Printable ASCII, Latin-1, general punctuation (dashes, quotes, ellipsis), euro, trade mark.
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x2010, 0x18}, {0x20AC, 1}, {0x2122, 1}};

std::optional<std::vector<unsigned char>> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

struct Font::Face {
    stbtt_fontinfo info;
};

Font::~Font() = default;

std::shared_ptr<const Font> Font::Get(std::string_view name) {
    static std::map<std::string, std::shared_ptr<const Font>, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;

    std::optional<std::filesystem::path> path;
    if (name == "DejaVuSans" || name == "DejaVuSans-Bold") {
        path = std::filesystem::path(kDejaVuFolder) / (std::string(name) + ".ttf");
    } else {
        path = Resources::PathOf(name, ".ttf");
    }
    std::shared_ptr<const Font> font;
    if (!path) {
        Log::Error("Font : unknown font \"" + std::string(name) + "\"");
    } else if (auto bytes = ReadFile(*path); !bytes) {
        Log::Error("Font : cannot read \"" + path->string() + "\"");
    } else {
        font = Build(std::string(name), std::move(*bytes));
    }
    // Failures are remembered too, so a missing font is reported once.
    cache.emplace(std::string(name), font);
    return font;
}

std::shared_ptr<const Font> Font::Build(std::string name, std::vector<unsigned char> ttf) {
    std::shared_ptr<Font> f(new Font());
    f->_name = std::move(name);
    f->_ttf = std::move(ttf);
    f->_face = std::make_unique<Face>();
    const int offset = stbtt_GetFontOffsetForIndex(f->_ttf.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f->_face->info, f->_ttf.data(), offset)) {
        Log::Error("Font : \"" + f->_name + "\" is not a TrueType font");
        return nullptr;
    }
    const stbtt_fontinfo& info = f->_face->info;
    f->_scale = stbtt_ScaleForPixelHeight(&info, 1.0f);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    f->_ascent = static_cast<float>(ascent) * f->_scale;
    f->_descent = static_cast<float>(descent) * f->_scale;
    f->_lineGap = static_cast<float>(lineGap) * f->_scale;

    auto atlas = std::make_shared<CanvasTexture>();
    atlas->width = kAtlasSize;
    atlas->height = kAtlasSize;
    atlas->channels = 1;
    atlas->pixels.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);

    std::vector<stbtt_pack_range> ranges;
    std::vector<std::vector<stbtt_packedchar>> chars;
    for (const Range& r : kRanges) chars.emplace_back(static_cast<std::size_t>(r.count));
    for (std::size_t i = 0; i < std::size(kRanges); ++i) {
        stbtt_pack_range pr{};
        pr.font_size = kBakeSize;
        pr.first_unicode_codepoint_in_range = kRanges[i].first;
        pr.num_chars = kRanges[i].count;
        pr.chardata_for_range = chars[i].data();
        ranges.push_back(pr);
    }
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, atlas->pixels.data(), kAtlasSize, kAtlasSize, 0, 1, nullptr)) {
        Log::Error("Font : cannot pack \"" + f->_name + "\"");
        return nullptr;
    }
    if (!stbtt_PackFontRanges(&pc, f->_ttf.data(), 0, ranges.data(), static_cast<int>(ranges.size())))
        Log::Warning("Font : some glyphs of \"" + f->_name + "\" did not fit the atlas");
    stbtt_PackEnd(&pc);

    for (std::size_t i = 0; i < std::size(kRanges); ++i) {
        for (int k = 0; k < kRanges[i].count; ++k) {
            const char32_t cp = static_cast<char32_t>(kRanges[i].first + k);
            if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) == 0 && cp != U' ') continue;
            float x = 0, y = 0;
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(chars[i].data(), kAtlasSize, kAtlasSize, k, &x, &y, &q, 0);
            Glyph g;
            g.min = {q.x0 / kBakeSize, -q.y1 / kBakeSize};
            g.max = {q.x1 / kBakeSize, -q.y0 / kBakeSize};
            g.advance = chars[i][static_cast<std::size_t>(k)].xadvance / kBakeSize;
            g.uv = {q.s0, q.t0, q.s1, q.t1};
            f->_glyphs.emplace(cp, g);
        }
    }
    if (auto it = f->_glyphs.find(U'?'); it != f->_glyphs.end()) f->_fallback = it->second;
    f->_atlas = std::move(atlas);
    return f;
}

const Font::Glyph& Font::GlyphOf(char32_t codepoint) const {
    auto it = _glyphs.find(codepoint);
    return it != _glyphs.end() ? it->second : _fallback;
}

float Font::Kerning(char32_t left, char32_t right) const {
    if (!_face) return 0;
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&_face->info, static_cast<int>(left), static_cast<int>(right))) *
           _scale;
}

}  // namespace mw
