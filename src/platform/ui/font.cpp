#include "platform/ui/font.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/core/asset_database.h"
#include "platform/core/log.h"

// Static: another folder may carry its own copy of stb_truetype.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace mw {

namespace {
constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";
// Glyphs are packed into this square; the atlas keeps only the rows they fill, rounded up to a
// power of two (the Latin set at kBakeSize fills about 400 of 1024).
constexpr int kAtlasSize = 1024;

struct Range {
    int first;
    int count;
};
// Printable ASCII, Latin-1, general punctuation (dashes, quotes, ellipsis), euro, trade mark.
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x2010, 0x18}, {0x20AC, 1}, {0x2122, 1}};

std::optional<std::vector<unsigned char>> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // Sized at once: a buffer grown by doubling would hold up to twice the file for good.
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}

// A font file as stb_truetype reads it. Mapped where the system can: kerning and packing read a
// few of its tables and outlines, so only those pages are ever in memory (the kernel gives them back
// under pressure), where a copy on the heap holds the whole file (two faces: 1.4 MB) for the run.
class FontFile {
  public:
    FontFile() = default;
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    ~FontFile() {
#ifndef __EMSCRIPTEN__
        if (_map) munmap(_map, _size);
#endif
    }

    static std::unique_ptr<FontFile> Open(const std::filesystem::path& path) {
        auto file = std::make_unique<FontFile>();
#ifndef __EMSCRIPTEN__
        if (file->Map(path)) return file;
#endif
        auto bytes = ReadFile(path);
        if (!bytes) return nullptr;
        file->_bytes = std::move(*bytes);
        file->_size = file->_bytes.size();
        return file;
    }

    const unsigned char* Data() const {
        return _map ? static_cast<const unsigned char*>(_map) : _bytes.data();
    }
    std::size_t Size() const {
        return _size;
    }

  private:
#ifndef __EMSCRIPTEN__
    bool Map(const std::filesystem::path& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        void* map = MAP_FAILED;
        if (fstat(fd, &st) == 0 && st.st_size > 0)
            map = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (map == MAP_FAILED) return false;
        // Lookups jump about the file: reading ahead around each one would bring in pages never used.
        madvise(map, static_cast<std::size_t>(st.st_size), MADV_RANDOM);
        _map = map;
        _size = static_cast<std::size_t>(st.st_size);
        return true;
    }
#endif

    void* _map = nullptr;
    std::size_t _size = 0;
    std::vector<unsigned char> _bytes;
};

struct Packed {
    std::vector<unsigned char> pixels;  // kAtlasSize x kAtlasSize
    std::vector<std::vector<stbtt_packedchar>> chars;
    int rows = 0;  // the rows the glyphs reach
    bool complete = false;
};

// Deterministic: packing the same file again gives the same pixels, so the atlas's pixels need not
// be kept once uploaded.
std::optional<Packed> Pack(const unsigned char* ttf) {
    Packed out;
    out.pixels.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
    std::vector<stbtt_pack_range> ranges;
    for (const Range& r : kRanges) out.chars.emplace_back(static_cast<std::size_t>(r.count));
    for (std::size_t i = 0; i < std::size(kRanges); ++i) {
        stbtt_pack_range pr{};
        pr.font_size = Font::kBakeSize;
        pr.first_unicode_codepoint_in_range = kRanges[i].first;
        pr.num_chars = kRanges[i].count;
        pr.chardata_for_range = out.chars[i].data();
        ranges.push_back(pr);
    }
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, out.pixels.data(), kAtlasSize, kAtlasSize, 0, 1, nullptr)) return std::nullopt;
    out.complete = stbtt_PackFontRanges(&pc, ttf, 0, ranges.data(), static_cast<int>(ranges.size())) != 0;
    stbtt_PackEnd(&pc);
    for (const auto& range : out.chars)
        for (const stbtt_packedchar& c : range) out.rows = std::max(out.rows, static_cast<int>(c.y1));
    return out;
}

int AtlasRows(int used) {
    int rows = 64;
    while (rows < used && rows < kAtlasSize) rows *= 2;
    return rows;
}
}  // namespace

struct Font::Face {
    std::unique_ptr<FontFile> file;
    stbtt_fontinfo info;
};

Font::~Font() = default;

// The lines are logged by the thread that asks for the font (a prefetch runs on its own).
struct Font::Loaded {
    std::shared_ptr<const Font> font;
    std::vector<std::pair<LogLevel, std::string>> messages;
};

namespace {

bool IsSystemFace(std::string_view name) {
    return name == "DejaVuSans" || name == "DejaVuSans-Bold";
}

struct Entry {
    std::shared_future<Font::Loaded> loaded;
    bool reported = false;
};

std::mutex& CacheMutex() {
    static std::mutex m;
    return m;
}

// Failures are remembered too, so a missing font is reported once.
std::map<std::string, Entry, std::less<>>& Cache() {
    static std::map<std::string, Entry, std::less<>> cache;
    return cache;
}

}  // namespace

Font::Loaded Font::Load(const std::string& name) {
    Loaded out;
    std::optional<std::filesystem::path> path;
    if (IsSystemFace(name)) {
        path = std::filesystem::path(kDejaVuFolder) / (name + ".ttf");
    } else {
        path = Resources::PathOf(name, ".ttf");
    }
    if (!path) {
        out.messages.emplace_back(LogLevel::Error, "Font : unknown font \"" + name + "\"");
    } else if (auto file = FontFile::Open(*path); !file) {
        out.messages.emplace_back(LogLevel::Error, "Font : cannot read \"" + path->string() + "\"");
    } else {
        auto face = std::make_unique<Face>();
        face->file = std::move(file);
        out.font = Build(name, std::move(face), out.messages);
    }
    return out;
}

std::shared_ptr<const Font> Font::Get(std::string_view name) {
    std::shared_future<Loaded> loaded;
    bool report = false;
    {
        const std::lock_guard<std::mutex> lock(CacheMutex());
        auto& cache = Cache();
        auto it = cache.find(name);
        if (it == cache.end()) {
            std::string key(name);
            auto load = std::async(std::launch::deferred, [key] { return Load(key); }).share();
            it = cache.emplace(std::move(key), Entry{std::move(load)}).first;
        }
        loaded = it->second.loaded;
        report = !it->second.reported;
        it->second.reported = true;
    }
    const Loaded& l = loaded.get();
    if (report)
        for (const auto& [level, text] : l.messages) {
            if (level == LogLevel::Error)
                Log::Error(text);
            else
                Log::Warning(text);
        }
    return l.font;
}

void Font::Prefetch(std::string_view name) {
#ifdef __EMSCRIPTEN__
    (void)name;  // the page runs on one thread: the first Get makes the face
#else
    if (!IsSystemFace(name)) return;
    const std::lock_guard<std::mutex> lock(CacheMutex());
    auto& cache = Cache();
    if (cache.find(name) != cache.end()) return;
    std::string key(name);
    std::shared_future<Font::Loaded> load;
    try {
        load = std::async(std::launch::async, [key] { return Load(key); }).share();
    } catch (const std::system_error&) {
        // No thread to be had: the first Get builds it.
        load = std::async(std::launch::deferred, [key] { return Load(key); }).share();
    }
    cache.emplace(std::move(key), Entry{std::move(load)});
#endif
}

std::shared_ptr<const Font> Font::Build(std::string name, std::unique_ptr<Face> face,
                                        std::vector<std::pair<LogLevel, std::string>>& messages) {
    std::shared_ptr<Font> f(new Font());
    f->_name = std::move(name);
    f->_face = std::move(face);
    const unsigned char* ttf = f->_face->file->Data();
    // stb_truetype trusts the tables' offsets; a file too short for its own directory is refused.
    const int offset = f->_face->file->Size() >= 12 ? stbtt_GetFontOffsetForIndex(ttf, 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&f->_face->info, ttf, offset)) {
        messages.emplace_back(LogLevel::Error, "Font : \"" + f->_name + "\" is not a TrueType font");
        return nullptr;
    }
    const stbtt_fontinfo& info = f->_face->info;
    f->_scale = stbtt_ScaleForPixelHeight(&info, 1.0f);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    f->_ascent = static_cast<float>(ascent) * f->_scale;
    f->_descent = static_cast<float>(descent) * f->_scale;
    f->_lineGap = static_cast<float>(lineGap) * f->_scale;

    std::optional<Packed> packed = Pack(ttf);
    if (!packed) {
        messages.emplace_back(LogLevel::Error, "Font : cannot pack \"" + f->_name + "\"");
        return nullptr;
    }
    if (!packed->complete)
        messages.emplace_back(LogLevel::Warning,
                              "Font : some glyphs of \"" + f->_name + "\" did not fit the atlas");
    const int rows = AtlasRows(packed->rows);
    auto atlas = std::make_shared<CanvasTexture>();
    atlas->width = kAtlasSize;
    atlas->height = rows;
    atlas->channels = 1;
    // The renderer rasterises the glyphs again for each upload (once, while the text stays on show)
    // rather than the atlas holding its pixels for good. The first upload takes the pixels packed
    // here (the first frame draws text: packing again there would cost it a few ms). The font
    // outlives its atlas (fonts are kept for the run), and its file stays open for the kerning.
    const std::size_t atlasBytes = static_cast<std::size_t>(kAtlasSize) * static_cast<std::size_t>(rows);
    packed->pixels.resize(atlasBytes);
    packed->pixels.shrink_to_fit();
    auto first = std::make_shared<std::vector<std::uint8_t>>(std::move(packed->pixels));
    atlas->decode = [ttf, atlasBytes, first] {
        if (!first->empty()) return std::exchange(*first, {});
        std::optional<Packed> again = Pack(ttf);
        if (!again) return std::vector<std::uint8_t>{};
        again->pixels.resize(atlasBytes);
        return std::move(again->pixels);
    };
    const std::vector<std::vector<stbtt_packedchar>>& chars = packed->chars;

    for (std::size_t i = 0; i < std::size(kRanges); ++i) {
        for (int k = 0; k < kRanges[i].count; ++k) {
            const char32_t cp = static_cast<char32_t>(kRanges[i].first + k);
            if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) == 0 && cp != U' ') continue;
            float x = 0, y = 0;
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(chars[i].data(), kAtlasSize, rows, k, &x, &y, &q, 0);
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
