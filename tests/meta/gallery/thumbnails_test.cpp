// The thumbnail tool: one transparent picture per shown item, named after it, and never a file
// outside ItemsThumbnails/ whatever the item is called.
#include <gtest/gtest.h>

#include <regex>

#include "meta/gallery/items_screenshots_taker.h"
#include "meta/meta_fixture.h"
#include "platform/core/scene_object.h"
#include "platform/render/render_types.h"
#include "platform/render/renderer.h"
#include "platform/render/rgba_image.h"

namespace mw::test {
namespace {

// Covers the file name part on its own, with no scene and no GPU, so the path rule is checked even
// where the rendering test is skipped.
TEST(ThumbnailFileStemTest, KeepsOnlyPlainCharacters) {
    // Each character that is not plain is replaced by one underscore, so the length is kept: the
    // six characters of "../../" become six underscores and the slash before "passwd" a seventh.
    // An empty name gives "_", so the stem is not empty.
    const std::pair<const char*, const char*> cases[] = {{"ball_neon", "ball_neon"},
                                                         {"level-01", "level-01"},
                                                         {"../../etc/passwd", "______etc_passwd"},
                                                         {"a b\\c", "a_b_c"},
                                                         {"", "_"},
                                                         {"/abs", "_abs"}};
    for (const auto& [name, stem] : cases) EXPECT_EQ(ThumbnailFileStem(name), stem) << name;
}

class ThumbnailsTest : public MetaTest {
  protected:
    ThumbnailsTest() { RegisterRenderTypes(); }

    // The mesh sits on a child and not on the item itself, which lets the picture test check that
    // the layer change reaches below the item's root.
    static nlohmann::json Ball(const std::string& name, bool active = true) {
        return {{"name", name},
                {"active", active},
                {"children",
                 {{{"name", "Mesh"}, {"components", {{{"type", "MeshRenderer"}, {"Mesh", "sphere"}}}}}}}};
    }
    // An empty stamp makes the file name carry the capture time instead; a fixed one such as "0"
    // makes the names predictable. The layer 21 and the mask 1 << 21 belong together: the items
    // are written without that layer and are moved to it by the tool.
    void LoadStudio(const std::string& stamp) {
        WriteScene(
            "scenes/studio",
            {{{"name", "Camera"},
              {"tag", "MainCamera"},
              {"position", {0, 0, -4}},
              {"components", {{{"type", "Camera"}, {"ClearMode", "Color"}}}}},
             {{"name", "Items"}, {"children", {Ball("ball_a"), Ball("../up here"), Ball("hidden", false)}}},
             {{"name", "Studio"},
              {"layer", 21},
              {"components",
               {{{"type", "TriggerCapture"},
                 {"screenshotLayer", 1 << 21},
                 {"SizeX", 64},
                 {"SizeY", 48},
                 {"WorkingFolder", (out.Path() / "work").string()},
                 {"Stamp", stamp}},
                {{"type", "ItemsScreenshotsTaker"},
                 {"triggerCapture", {{"ref", "Studio"}, {"component", "TriggerCapture"}}},
                 {"itemsParent", {{"ref", "Items"}}}}}}}});
        Load("scenes/studio");
    }
    // Held by the fixture because the scene stores a path inside it, which must stay valid until
    // the test has read the pictures back.
    TempDir out;
};

TEST_F(ThumbnailsTest, OnePicturePerShownItemUnderItsOwnName) {
    // The pictures are really rendered, so a machine without a GL context skips this test instead
    // of failing it.
    if (!engine->GetModule<Renderer>().EnsureGpu()) GTEST_SKIP() << "no GL context on this machine";
    LoadStudio("0");
    auto* taker = engine->FindAny<ItemsScreenshotsTaker>();
    ASSERT_TRUE(taker);
    const auto written = taker->TakeScreenshots();
    const auto folder = out.Path() / "work" / "ItemsThumbnails";
    ASSERT_EQ(written.size(), 2u) << "the inactive item is not an item";
    EXPECT_EQ(written[0], folder / "ball_a_0.png");
    // The two dots, the slash and the space each turn into an underscore, and the stamp follows:
    // "../up here" ends as "___up_here_0.png".
    EXPECT_EQ(written[1], folder / "___up_here_0.png") << "a name cannot climb out of the folder";
    // This is where the raw name would have led, one level above ItemsThumbnails.
    EXPECT_FALSE(std::filesystem::exists(out.Path() / "work" / "up here_0.png"));

    // Reading the file back checks what was written to disk. In a 64 by 48 picture the corner
    // pixel shows background and (32, 24) is the centre, where the sphere is.
    const auto picture = ReadImageFile(written[0].string());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 64);
    EXPECT_EQ(picture->height, 48);
    EXPECT_EQ(picture->Pixel(0, 0).a, 0.0f) << "the background is transparent";
    EXPECT_GT(picture->Pixel(32, 24).a, 0.9f) << "the item is opaque";
    // Every item is shown again afterwards, and moved (with its children) to the tool's layer.
    SceneObject* mesh = engine->ActiveScene()->Find("Items/ball_a/Mesh");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->Layer(), 21);
    EXPECT_TRUE(engine->ActiveScene()->Find("Items/ball_a")->ActiveSelf());
}

// Only the path is composed here and nothing is captured, so no GPU check is needed. The time
// varies from run to run, so the test matches its shape: three groups of two digits and one of
// three.
TEST_F(ThumbnailsTest, WithoutAStampTheFileCarriesTheCaptureTime) {
    LoadStudio("");
    auto* capture = engine->FindAny<TriggerCapture>();
    ASSERT_TRUE(capture);
    const std::string path = capture->RelativePathFor("ball_a");
    EXPECT_TRUE(std::regex_match(path, std::regex(R"(ItemsThumbnails/ball_a_\d\d-\d\d-\d\d-\d\d\d\.png)")))
        << path;
}

}  // namespace
}  // namespace mw::test
