// The very first frame of a fresh start already shows the splash (the game's background, its name
// and the loading mark) instead of a black screen while the outside services start.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/engine.h"
#include "platform/render/renderer.h"
#include "platform/render/rgba_image.h"
#include "support/engine_fixture.h"
#include "support/executable_runner.h"

namespace mw::test {
namespace {

float Luminance(const Color& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

TEST(SplashTest, FrameOneShowsTheSplashNotABlackScreen) {
    {
        Engine probe(MW_ASSET_ROOT);
        if (!probe.GetModule<Renderer>().EnsureGpu()) GTEST_SKIP() << "no GL context on this machine";
    }
    TempDir dir;
    const auto shot = dir.Path() / "first.png";
    const ExecutableRun run =
        RunExecutable("--headless --frames 1 --data-dir " + (dir.Path() / "data").string() +
                      " --screenshot " + shot.string());
    ASSERT_EQ(run.exitCode, 0);
    const auto img = ReadImageFile(shot.string());
    ASSERT_TRUE(img);

    long dark = 0;
    long titleInk = 0;
    for (int y = 0; y < img->height; ++y) {
        for (int x = 0; x < img->width; ++x) {
            const float l = Luminance(img->Pixel(x, y));
            if (l < 0.08f) ++dark;
            // The name stands in dark ink above the middle of the screen.
            if (l < 0.35f && y > img->height * 0.3 && y < img->height * 0.5) ++titleInk;
        }
    }
    const long pixels = static_cast<long>(img->width) * img->height;
    EXPECT_LT(dark, pixels / 100) << "frame one is mostly black";
    EXPECT_GT(Luminance(img->Pixel(img->width - 2, img->height / 2)), 0.7f) << "the game's light background";
    EXPECT_GT(titleInk, pixels / 400) << "the game's name is drawn";
}

}  // namespace
}  // namespace mw::test
