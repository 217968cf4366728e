// The glyph atlas: cropped to the rows its glyphs fill, its pixels made again for each upload.
#include "platform/ui/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace mw {
namespace {

TEST(FontTest, TheAtlasKeepsNoPixelsAndEveryGlyphFindsItsInkInTheCroppedRows) {
    const auto font = Font::Get("DejaVuSans-Bold");
    ASSERT_TRUE(font);
    const CanvasTexture& atlas = *font->Atlas();
    EXPECT_TRUE(atlas.pixels.empty());
    ASSERT_TRUE(atlas.decode);
    EXPECT_LT(atlas.height, atlas.width);
    EXPECT_EQ(atlas.height & (atlas.height - 1), 0) << "a power of two";
    const std::vector<std::uint8_t> pixels = atlas.decode();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(atlas.width) * static_cast<std::size_t>(atlas.height));
    EXPECT_EQ(pixels, atlas.decode()) << "the same pixels every time";
    // 'A' is packed first, the euro and trade mark signs last (the lowest rows).
    for (const char32_t cp : {U'A', U'g', U'\u20AC', U'\u2122'}) {
        SCOPED_TRACE(static_cast<int>(cp));
        const Font::Glyph& glyph = font->GlyphOf(cp);
        const glm::vec4 uv = glyph.uv;
        // The quad's texels are the glyph's size at the baked height: uvs made for another atlas
        // height would stretch it.
        EXPECT_NEAR((uv.w - uv.y) * static_cast<float>(atlas.height),
                    (glyph.max.y - glyph.min.y) * Font::kBakeSize, 0.5f);
        const int x0 = static_cast<int>(std::floor(uv.x * static_cast<float>(atlas.width)));
        const int x1 = static_cast<int>(std::ceil(uv.z * static_cast<float>(atlas.width)));
        const int y0 = static_cast<int>(std::floor(uv.y * static_cast<float>(atlas.height)));
        const int y1 = static_cast<int>(std::ceil(uv.w * static_cast<float>(atlas.height)));
        ASSERT_LT(x0, x1);
        ASSERT_LT(y0, y1);
        ASSERT_LE(y1, atlas.height);
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                ink = std::max(ink, static_cast<int>(pixels[static_cast<std::size_t>(y) * atlas.width + x]));
        EXPECT_GT(ink, 200);
    }
}

TEST(FontTest, APrefetchedFaceIsTheOneGetFindsAndAFailureIsReportedOnce) {
    Font::Prefetch("DejaVuSans");
    const auto font = Font::Get("DejaVuSans");
    ASSERT_TRUE(font);
    EXPECT_EQ(Font::Get("DejaVuSans"), font);
    EXPECT_EQ(font->Name(), "DejaVuSans");

    LogCapture log;
    Font::Prefetch("NoSuchFace");  // only the system faces are made ahead
    EXPECT_EQ(Font::Get("NoSuchFace"), nullptr);
    EXPECT_EQ(Font::Get("NoSuchFace"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "Font : unknown font \"NoSuchFace\""), 1u);
}

}  // namespace
}  // namespace mw
