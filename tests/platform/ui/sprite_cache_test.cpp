// Pictures stay decoded across scene loads (no image holds them between two scenes), by the file
// they come from, until the kept ones are released.
#include <cstdint>
#include <vector>

#include "platform/ui/sprite.h"
#include "ui_fixture.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace mw {
namespace {

void WritePng(const std::filesystem::path& file, std::uint8_t red) {
    std::vector<std::uint8_t> px(std::size_t{2} * 2 * 4, 255);
    for (std::size_t i = 0; i < px.size(); i += 4) px[i] = red;
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(stbi_write_png(file.string().c_str(), 2, 2, 4, px.data(), 8));
}

class SpriteCacheTest : public test::UiTest {
  protected:
    ~SpriteCacheTest() override { Sprite::ReleaseKept(); }
};

TEST_F(SpriteCacheTest, APictureNoImageHoldsIsNotDecodedAgainUntilReleased) {
    WritePng(assets.Path() / "resources/sprites/dot.png", 10);
    const CanvasTexture* first = Sprite::Load("sprites/dot")->Texture().get();
    ASSERT_NE(first, nullptr);
    EXPECT_GT(Sprite::KeptBytes(), 0u);
    EXPECT_EQ(Sprite::Load("sprites/dot")->Texture().get(), first) << "kept while nothing holds it";

    // Another asset folder's picture of the same name is its own.
    test::TempDir other;
    WritePng(other.Path() / "resources/sprites/dot.png", 200);
    Engine otherEngine(other.Path().string());
    const SpriteRef theirs = Sprite::Load("sprites/dot");
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->Texture()->pixels[0], 200);

    Sprite::ReleaseKept();
    EXPECT_EQ(Sprite::KeptBytes(), 0u);
    EXPECT_EQ(Sprite::Load("sprites/dot")->Texture()->pixels[0], 200) << "the current engine's folder";
}

}  // namespace
}  // namespace mw
