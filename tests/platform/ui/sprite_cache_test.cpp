// Pictures are read by their header at load and decoded only when the renderer asks (never kept
// decoded); one Sprite per file stays across scene loads (no image holds it between two scenes),
// by the file it comes from, until the kept ones are released.
#include <cstdint>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/ui/sprite.h"
#include "ui_fixture.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace mw {
namespace {

void WritePng(const std::filesystem::path& file, std::uint8_t red, int size = 2) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4, 255);
    for (std::size_t i = 0; i < px.size(); i += 4) px[i] = red;
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(stbi_write_png(file.string().c_str(), size, size, 4, px.data(), size * 4));
}

class SpriteCacheTest : public test::UiTest {
  protected:
    ~SpriteCacheTest() override { Sprite::ReleaseKept(); }
};

TEST_F(SpriteCacheTest, APictureNoImageHoldsIsKeptUntilReleased) {
    WritePng(assets.Path() / "resources/sprites/dot.png", 10);
    const CanvasTexture* first = Sprite::Load("sprites/dot")->Texture().get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Sprite::KeptCount(), 1u);
    EXPECT_EQ(Sprite::Load("sprites/dot")->Texture().get(), first) << "kept while nothing holds it";

    // Another asset folder's picture of the same name is its own.
    test::TempDir other;
    WritePng(other.Path() / "resources/sprites/dot.png", 200);
    Engine otherEngine(other.Path().string());
    const SpriteRef theirs = Sprite::Load("sprites/dot");
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->Texture()->decode()[0], 200);

    Sprite::ReleaseKept();
    EXPECT_EQ(Sprite::KeptCount(), 0u);
    EXPECT_EQ(Sprite::Load("sprites/dot")->Texture()->decode()[0], 200) << "the current engine's folder";
}

TEST_F(SpriteCacheTest, LoadingReadsTheSizeAndLeavesThePixelsInTheFile) {
    const auto file = assets.Path() / "resources/sprites/big.png";
    WritePng(file, 30, 16);
    const SpriteRef s = Sprite::Load("sprites/big");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->PixelSize(), glm::vec2(16, 16));
    EXPECT_TRUE(s->Texture()->pixels.empty()) << "nothing decoded before a draw";
    const std::vector<std::uint8_t> px = s->Texture()->decode();
    ASSERT_EQ(px.size(), 16u * 16u * 4u);
    EXPECT_EQ(px[0], 30);
    EXPECT_EQ(px[3], 255);
}

// The file is read again at each upload: one that changed under the game gives no pixels (drawn
// transparent) and says why, rather than pixels of the wrong size.
TEST_F(SpriteCacheTest, AFileThatNoLongerMatchesItsHeaderGivesNoPixels) {
    const auto file = assets.Path() / "resources/sprites/moved.png";
    WritePng(file, 10, 4);
    const SpriteRef s = Sprite::Load("sprites/moved");
    ASSERT_NE(s, nullptr);
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"another size", [&] { WritePng(file, 10, 8); }},
        {"cut short", [&] { std::filesystem::resize_file(file, 40); }},
        {"gone", [&] { std::filesystem::remove(file); }},
    };
    for (const Case& c : cases) {
        c.change();
        LogCapture log;
        EXPECT_TRUE(s->Texture()->decode().empty()) << c.what;
        EXPECT_TRUE(log.Contains("Sprite : ")) << c.what;
    }
}

TEST_F(SpriteCacheTest, WhatIsNotAPictureIsRefusedAtLoad) {
    const auto file = assets.Path() / "resources/sprites/text.png";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "not a picture";
    LogCapture log;
    EXPECT_EQ(Sprite::Load("sprites/text"), nullptr);
    EXPECT_EQ(Sprite::Load("sprites/none"), nullptr);
    EXPECT_TRUE(log.Contains("Sprite : cannot load \"sprites/text\""));
    EXPECT_TRUE(log.Contains("Sprite : cannot load \"sprites/none\""));
}

}  // namespace
}  // namespace mw
