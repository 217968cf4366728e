/*
 * Renders small scenes through a real GL context and judges them by pixels read back, by render
 * statistics and by what the shader program cache reports. SetUp gives a test a 90x195 screen with
 * a red quad in the middle of a blue background; the test then changes the scene, often calls Step
 * to run an engine frame, and asks the renderer or Capture for an image. Without a GL context the
 * tests are skipped, not failed. Screen size, program folder and the frame time display are
 * process-wide and outlive a test, so a test that changes one sets it again at its end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/scene_object.h"
#include "platform/devgui/dev_gui.h"
#include "platform/gl/gl_shader.h"
#include "platform/render/camera.h"
#include "platform/render/capture.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/canvas_draw_list.h"
#include "support/engine_fixture.h"

namespace mw {
namespace {

// Compares r, g and b separately and ignores alpha, so a test that cares about alpha has to check
// it itself. The default tolerance of 0.03 is about 7 steps of an 8-bit channel, enough for
// rounding in the read-back image.
bool Near(const Color& a, const Color& b, float tol = 0.03f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// Gives the development overlay test something to draw: the box is issued from OnFrame, so a Step
// has to run before the render that should show it.
class Overlay : public Component {
    MW_COMPONENT(Overlay, Component)
  public:
    void OnFrame() override { DevGui::Box({0, 0, 90, 40}, "box"); }
};

// A small scene: a camera in front of the board plane looking along +z, an unlit red quad at the
// centre, a background of a known colour.
class RenderSmokeTest : public test::EngineTest {
  protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        // 90x195 keeps the read-back small. The expected pixels in the tests rest on this size:
        // its centre is (45, 97).
        Screen::SetVirtualSize(90, 195);
        SceneObject& cam = engine->CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.GetTransform().SetPosition({0, 0, -10});
        camera = &cam.AddComponent<Camera>();
        camera->ClearMode = CameraClear::Color;
        camera->BackgroundColor = {0, 0, 1, 1};
        SceneObject& quad = engine->CreateObject("Quad");
        quad.GetTransform().SetLocalScale({2, 2, 1});
        auto& r = quad.AddComponent<MeshRenderer>();
        r.SetMesh("quad");
        r.SetMaterial(0, std::make_shared<Material>(Color{1, 0, 0, 1}, Shading::Unlit));
        renderer = &engine->GetModule<Renderer>();
        // A skip here leaves out the test body, but gtest still runs TearDown, so the screen size
        // is put back on machines without GL too.
        if (!renderer->EnsureGpu()) GTEST_SKIP() << "no GL context on this machine";
    }
    void TearDown() override { Screen::SetVirtualSize(1080, 2340); }

    // Both pointers are borrowed from the engine and are filled in by SetUp before a test body
    // runs.
    Camera* camera = nullptr;
    Renderer* renderer = nullptr;
};

TEST_F(RenderSmokeTest, ScreenshotShowsTheSceneAtTheScreenSize) {
    Step();
    // The path goes through a "shots" folder that the test does not create itself.
    const auto file = assets.Path() / "shots" / "frame.png";
    ASSERT_TRUE(Capture::Screenshot(*engine, file.string()));
    auto img = ReadImageFile(file.string());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 90);
    EXPECT_EQ(img->height, 195);
    // The centre must show the quad and a pixel near the corner the background, so neither an
    // empty frame nor a flood of red passes.
    EXPECT_TRUE(Near(img->Pixel(45, 97), {1, 0, 0, 1}));
    EXPECT_TRUE(Near(img->Pixel(2, 2), {0, 0, 1, 1}));
}

TEST_F(RenderSmokeTest, LayersAndVisibilityHideRenderers) {
    MeshRenderer* quad = engine->ActiveScene()->Find("Quad")->GetComponent<MeshRenderer>();
    quad->Owner().SetLayer(5);
    // Clears bit 5 only, so the camera skips layer 5, where the quad now is, and still draws the
    // other layers.
    camera->CullingMask = ~(1u << 5);
    auto img = Capture::CameraImage(*camera, 64, 64);
    ASSERT_TRUE(img);
    EXPECT_TRUE(Near(img->Pixel(32, 32), {0, 0, 1, 1}));
    camera->CullingMask = ~0u;
    quad->SetEnabled(false);
    // The mask has every layer again, so now only the disabled renderer hides the quad. The green
    // argument must win over the camera's own blue, which also shows that this is a new picture
    // and not the previous one.
    img = Capture::CameraImage(*camera, 64, 64, Color{0, 1, 0, 1});
    ASSERT_TRUE(img);
    EXPECT_TRUE(Near(img->Pixel(32, 32), {0, 1, 0, 1}));
    quad->SetEnabled(true);
    // Enabling the renderer again must bring the quad back, which shows that neither way of hiding
    // it leaves anything behind.
    img = Capture::CameraImage(*camera, 64, 64);
    EXPECT_TRUE(Near(img->Pixel(32, 32), {1, 0, 0, 1}));
}

TEST_F(RenderSmokeTest, TransparentCaptureKeepsOnlyTheObject) {
    auto img = Capture::TransparentCameraImage(*camera, 64, 64);
    ASSERT_TRUE(img);
    // Alpha is checked apart from the colour because Near ignores it: 1 on the quad, 0 where
    // nothing was drawn, although the camera clears to an opaque blue.
    EXPECT_NEAR(img->Pixel(32, 32).a, 1, 0.02);
    EXPECT_TRUE(Near(img->Pixel(32, 32), {1, 0, 0, 1}));
    EXPECT_NEAR(img->Pixel(1, 1).a, 0, 0.02);
}

TEST_F(RenderSmokeTest, CanvasIsDrawnOverTheSceneFromTheBottomLeft) {
    CanvasDrawList list;
    CanvasCommand cmd;
    // Centre 10 and size 16 cover 2 to 18 on both axes, counted from the bottom left. With a
    // top-left origin the square would land at the other end of the screen and the check at (10,
    // 10) would find blue.
    cmd.center = {10, 10};
    cmd.size = {16, 16};
    cmd.color = {0, 1, 0, 1};
    list.commands.push_back(cmd);
    // A textured quad over the centre: an alpha-only texture that is half transparent.
    auto tex = std::make_shared<CanvasTexture>();
    tex->width = 2;
    tex->height = 2;
    tex->channels = 1;
    // One channel of 128 is an alpha of 128/255, about 0.5. White at half strength over the red
    // quad gives (1, 0.5, 0.5), the colour expected at the centre below.
    tex->pixels = {128, 128, 128, 128};
    CanvasCommand textured;
    textured.center = {45, 97};
    textured.size = {20, 20};
    textured.color = {1, 1, 1, 1};
    textured.texture = tex;
    list.commands.push_back(textured);
    renderer->SubmitCanvas(list);
    auto img = renderer->RenderFrameToImage();
    ASSERT_TRUE(img);
    EXPECT_TRUE(Near(img->PixelFromBottom(10, 10), {0, 1, 0, 1}));
    EXPECT_TRUE(Near(img->PixelFromBottom(10, 60), {0, 0, 1, 1}));
    EXPECT_TRUE(Near(img->PixelFromBottom(45, 97), {1, 0.5f, 0.5f, 1}, 0.05f));
}

// A picture that lives in a file is decoded for its upload only: once while it stays in use, and
// again after it was left undrawn long enough to leave the driver.
TEST_F(RenderSmokeTest, APictureFromAFileIsDecodedOnceWhileDrawnAndAgainAfterAPause) {
    int decodes = 0;
    auto tex = std::make_shared<CanvasTexture>();
    tex->width = 1;
    tex->height = 1;
    // Counts its calls and returns one opaque green RGBA pixel, matching the 1x1 size set above.
    // It captures the local counter by reference, so the texture must not be decoded after this
    // test returns.
    tex->decode = [&decodes] {
        ++decodes;
        return std::vector<std::uint8_t>{0, 255, 0, 255};
    };
    CanvasDrawList with;
    CanvasCommand textured;
    textured.center = {45, 97};
    textured.size = {20, 20};
    textured.texture = tex;
    with.commands.push_back(textured);
    const CanvasDrawList without;
    renderer->SubmitCanvas(with);
    // The list is submitted once and drawn three times: a submitted canvas stays in place until
    // another one replaces it.
    for (int i = 0; i < 3; ++i) {
        auto img = renderer->RenderFrameToImage();
        ASSERT_TRUE(img);
        EXPECT_TRUE(Near(img->PixelFromBottom(45, 97), {0, 1, 0, 1}));
    }
    EXPECT_EQ(decodes, 1);
    // The decoded bytes must not stay behind in the texture; the decode function is what brings
    // them back when they are needed.
    EXPECT_TRUE(tex->pixels.empty());
    // Submitting an empty list is what stops the picture from being drawn; without it the frames
    // below would keep it in use.
    renderer->SubmitCanvas(without);
    // 730 frames without the picture are enough for its upload to be dropped. They are drawn at
    // 4x4 because only their number matters.
    for (int i = 0; i < 730; ++i) renderer->RenderFrameToImage(4, 4);
    renderer->SubmitCanvas(with);
    auto img = renderer->RenderFrameToImage();
    ASSERT_TRUE(img);
    EXPECT_TRUE(Near(img->PixelFromBottom(45, 97), {0, 1, 0, 1}));
    EXPECT_EQ(decodes, 2);
}

// A frame drawn smaller than its target is scaled up to fill all of it, the canvas where it belongs.
TEST_F(RenderSmokeTest, AFrameDrawnSmallerFillsItsTarget) {
    CanvasDrawList list;
    CanvasCommand cmd;
    cmd.center = {10, 10};
    cmd.size = {16, 16};
    cmd.color = {0, 1, 0, 1};
    list.commands.push_back(cmd);
    renderer->SubmitCanvas(list);
    RenderQuality quarter;
    // The target has 90 * 195 = 17550 pixels and the budget is 4410, about a quarter, so each side
    // is drawn at about half its length.
    quarter.maxPixels = 45 * 98;
    auto img = renderer->RenderFrameToImage(90, 195, quarter);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 90);
    EXPECT_EQ(img->height, 195);
    EXPECT_TRUE(Near(img->Pixel(45, 97), {1, 0, 0, 1}));
    // This point and (80, 185) from the bottom lie far from the bottom left corner, so a half-size
    // picture left there unscaled would miss them. The green square would then cover only 1 to 9
    // and miss (10, 10) as well.
    EXPECT_TRUE(Near(img->Pixel(88, 2), {0, 0, 1, 1}));
    EXPECT_TRUE(Near(img->PixelFromBottom(10, 10), {0, 1, 0, 1}));
    EXPECT_TRUE(Near(img->PixelFromBottom(10, 60), {0, 0, 1, 1}));
    EXPECT_TRUE(Near(img->PixelFromBottom(80, 185), {0, 0, 1, 1}));
}

TEST_F(RenderSmokeTest, LitGlossyGlassTrailsAndParticlesAllDraw) {
    camera->ClearMode = CameraClear::Gradient;
    engine->CreateObject("Sun").AddComponent<Light>().GetTransform().SetEulerAngles({50, 30, 0});
    const Shading looks[] = {Shading::Lit, Shading::Glossy, Shading::Glass};
    for (int i = 0; i < 3; ++i) {
        SceneObject& o = engine->CreateObject("Ball" + std::to_string(i));
        // The balls start side by side at x = -2, 0 and 2, one for each shading.
        o.GetTransform().SetPosition({-2.0f + 2.0f * static_cast<float>(i), 3, 0});
        auto& r = o.AddComponent<MeshRenderer>();
        r.SetMesh("sphere");
        r.SetMaterial(0, std::make_shared<Material>(Color{0.2f, 0.5f, 1, 1}, looks[i]));
        auto& t = o.AddComponent<TrailRenderer>();
        t.Time = 1;
    }
    SceneObject& fx = engine->CreateObject("Fx");
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.Bursts = {ParticleBurst{}};
    for (int f = 0; f < 5; ++f) {
        // Trails need movement over several frames: each ball sinks 0.3 before each of the five
        // steps, 1.5 units in all, from y = 3 to 1.5. Trail Time is 1, set above so that the path
        // is still there when the frame is drawn.
        for (int i = 0; i < 3; ++i)
            engine->ActiveScene()->Find("Ball" + std::to_string(i))->GetTransform().Translate({0, -0.3f, 0});
        Step();
    }
    auto img = renderer->RenderFrameToImage();
    ASSERT_TRUE(img);
    const RenderStats& s = renderer->LastStats();
    EXPECT_GT(s.trailVertices, 0);
    EXPECT_GT(s.particles, 0);
    // gradient + shadows (2 meshes) + opaque (2 batches) + glass (2) + trails + particles + quad batch
    EXPECT_GE(s.drawCalls, 7);
    // Not blank: the picture holds more than the background.
    int lit = 0;
    // The corner pixel stands for the background. Every third pixel both ways gives 30 * 65 = 1950
    // samples, and more than 50 of them must differ from it by over 0.1 in some channel.
    const Color bg = img->Pixel(0, 0);
    for (int y = 0; y < img->height; y += 3)
        for (int x = 0; x < img->width; x += 3) lit += !Near(img->Pixel(x, y), bg, 0.1f);
    EXPECT_GT(lit, 50);
}

// The software look draws each shading with a program of its own and the gradient behind the
// meshes: every shading still shows over the gradient in nearly the colours of the full look, and
// the gradient still fills what the meshes leave.
TEST_F(RenderSmokeTest, TheLightLookDrawsEveryShadingNearTheFullLook) {
    camera->ClearMode = CameraClear::Gradient;
    camera->BackgroundTop = {0.9f, 0.2f, 0.2f, 1};
    camera->BackgroundBottom = {0.2f, 0.9f, 0.2f, 1};
    // The quad sits in the middle of the column of balls, so it is switched off to keep it out of
    // the samples.
    engine->ActiveScene()->Find("Quad")->SetActive(false);
    engine->CreateObject("Sun").AddComponent<Light>().GetTransform().SetEulerAngles({50, 30, 0});
    const Shading looks[] = {Shading::Lit, Shading::Glossy, Shading::Glass, Shading::Unlit};
    for (int i = 0; i < 4; ++i) {
        SceneObject& o = engine->CreateObject("Ball" + std::to_string(i));
        // Puts the balls in one column at y = 3.6, 1.2, -1.2 and -3.6. The 2.4 spacing is wider
        // than their scale of 1.8, so gradient shows between them.
        o.GetTransform().SetPosition({0, 3.6f - 2.4f * static_cast<float>(i), 0});
        o.GetTransform().SetLocalScale(glm::vec3(1.8f));
        auto& r = o.AddComponent<MeshRenderer>();
        r.SetMesh("sphere");
        auto m =
            std::make_shared<Material>(Color{0.2f, 0.4f, 1, looks[i] == Shading::Glass ? 0.5f : 1}, looks[i]);
        // Only the glossy ball gets dots, so the patterned case is compared in both looks as well.
        if (i == 1) m->Pattern = SurfacePattern::Dots;
        r.SetMaterial(0, m);
    }
    Step();
    auto full = renderer->RenderFrameToImage(90, 195);
    auto light = renderer->RenderFrameToImage(90, 195, RenderQuality::Software());
    ASSERT_TRUE(full && light);
    // Column 2 is clear of the balls, and rows 193 and 1 lie near the two ends of the gradient.
    // The check that top and bottom differ stops two equally flat pictures from passing.
    const Color top = light->PixelFromBottom(2, 193), bottom = light->PixelFromBottom(2, 1);
    EXPECT_TRUE(Near(top, full->PixelFromBottom(2, 193)));
    EXPECT_TRUE(Near(bottom, full->PixelFromBottom(2, 1)));
    EXPECT_FALSE(Near(top, bottom, 0.3f));
    // Ten world units from a 60 degree camera the screen's half height is 5.77 units.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(static_cast<int>(looks[i]));
        // Turns a world height into a row: 97.5 is half of the 195 rows. For i = 0, 3.6 / 5.77 *
        // 97.5 is 60.8, rounded to 61, so the row is 158; the others are 117, 77 and 36.
        const int y = 97 + static_cast<int>(std::lround((3.6 - 2.4 * i) / 5.77 * 97.5));
        const Color a = full->PixelFromBottom(45, y), b = light->PixelFromBottom(45, y);
        EXPECT_TRUE(Near(a, b, 0.2f));
        // The ball, not the gradient behind it.
        EXPECT_FALSE(Near(b, light->PixelFromBottom(2, y), 0.1f));
    }
}

// A software GL draws a gradient with nothing opaque before it (the splash) by the canvas's program:
// the same picture, row by row.
TEST_F(RenderSmokeTest, AGradientAloneLooksTheSameDrawnByTheCanvasProgram) {
    camera->ClearMode = CameraClear::Gradient;
    camera->BackgroundTop = {0.72f, 0.81f, 1, 1};
    camera->BackgroundBottom = {1, 0.87f, 0.92f, 1};
    engine->ActiveScene()->Find("Quad")->SetActive(false);
    Step();
    RenderQuality software = RenderQuality::Software();
    // Without this flag the second picture would not go through the canvas's program, and the
    // comparison would prove nothing about it.
    ASSERT_TRUE(software.gradientByCanvas);
    auto full = renderer->RenderFrameToImage(90, 195);
    auto light = renderer->RenderFrameToImage(90, 195, software);
    ASSERT_TRUE(full && light);
    for (int y : {0, 40, 97, 150, 194}) {
        SCOPED_TRACE(y);
        // Fifteen points, with both edges and both ends among them. A tolerance of 1.5 / 255 lets
        // a channel differ by one 8-bit step but not by two.
        for (int x : {0, 45, 89})
            EXPECT_TRUE(Near(light->PixelFromBottom(x, y), full->PixelFromBottom(x, y), 1.5f / 255));
    }
    // Both pictures being one flat colour would pass the loop, so the two ends must also differ;
    // red alone runs from 1 to 0.72.
    EXPECT_FALSE(Near(light->PixelFromBottom(45, 0), light->PixelFromBottom(45, 194), 0.05f));
}

// Kept program binaries: a program linked once comes back from its file without being linked
// (nothing new to keep), and a damaged file is linked again and replaced.
TEST_F(RenderSmokeTest, AKeptProgramLoadsFromItsFileAndADamagedOneIsLinkedAgain) {
    const auto folder = assets.Path() / "programs";
    SetProgramCacheFolder(folder);
    const std::string header = "#version 330 core\n";
    const char* vs = "void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
    const char* fs = "out vec4 c; uniform vec4 uTint; void main() { c = uTint; }\n";
    // All four links in this test pass the same header, sources and name, so they ask for the same
    // kept program.
    const GLuint first = LinkShaderProgram(header, vs, fs, "Test");
    ASSERT_NE(first, 0u);
    // Returns how many programs were newly written. Zero right after a fresh link means the driver
    // gives out no binaries, so the rest cannot be tested; the folder is reset first because the
    // setting outlives the test.
    if (SaveNewProgramBinaries() == 0) {
        SetProgramCacheFolder({});
        GTEST_SKIP() << "this GL keeps no program binaries";
    }
    // The empty braces become a default-constructed directory_iterator, which is the end iterator,
    // so this counts the entries in the folder.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    const auto file = std::filesystem::directory_iterator(folder)->path();

    const GLuint again = LinkShaderProgram(header, vs, fs, "Test");
    EXPECT_NE(again, 0u);
    // A program restored from its binary must still answer for its uniforms, not just have a
    // nonzero name.
    EXPECT_GE(glGetUniformLocation(again, "uTint"), 0);
    EXPECT_EQ(SaveNewProgramBinaries(), 0) << "loaded, not linked";

    // Half the bytes are cut off, so the file still exists but no longer holds a whole binary. The
    // log capture starts after this and sees only what the links below report.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
    LogCapture log;
    const GLuint relinked = LinkShaderProgram(header, vs, fs, "Test");
    EXPECT_NE(relinked, 0u);
    EXPECT_EQ(log.Count(LogLevel::Info, "does not load; linking it again"), 1u);
    // The fresh link counts as new again and overwrites the damaged file; the next link then loads
    // it, leaving nothing to save.
    EXPECT_EQ(SaveNewProgramBinaries(), 1);
    const GLuint last = LinkShaderProgram(header, vs, fs, "Test");
    EXPECT_NE(last, 0u);
    EXPECT_EQ(SaveNewProgramBinaries(), 0) << "the replaced file loads";
    for (const GLuint p : {first, again, relinked, last}) glDeleteProgram(p);
    SetProgramCacheFolder({});
}

// Letting the driver's compiler go between frames must not cost a later compile its built-ins.
TEST_F(RenderSmokeTest, AProgramCompiledAfterTheCompilerWasLetGoLinks) {
    const std::string header = "#version 330 core\n";
    const char* vs = "void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
    const char* tinted = "out vec4 c; uniform vec4 uTint; void main() { c = clamp(uTint, 0.0, 1.0); }\n";
    const char* mixed = "out vec4 c; uniform vec4 uA; void main() { c = mix(uA, vec4(1.0), 0.5); }\n";
    const GLuint first = LinkShaderProgram(header, vs, tinted, "Test");
    ASSERT_NE(first, 0u);
    ReleaseIdleShaderCompiler();
    ReleaseIdleShaderCompiler();  // nothing compiled since: nothing to do
    // Uses mix, which the first program did not, so the compiler has to find a built-in it has not
    // needed in this test before.
    const GLuint second = LinkShaderProgram(header, vs, mixed, "Test");
    ASSERT_NE(second, 0u);
    EXPECT_GE(glGetUniformLocation(second, "uA"), 0);
    EXPECT_GE(glGetUniformLocation(first, "uTint"), 0) << "the first program kept its uniforms";
    for (const GLuint p : {first, second}) glDeleteProgram(p);
    Step();
    EXPECT_TRUE(renderer->RenderFrameToImage(90, 195)) << "frames draw on";
}

TEST_F(RenderSmokeTest, DevelopmentOverlaysDrawOverTheFrame) {
    BuildFlavour::SetDevelopment(true);
    // The frame time display is hidden so that it cannot supply the draws or the changed pixel
    // that the checks below expect from the box.
    DevGui::SetFrameTimeVisible(false);
    engine->CreateObject("Overlay").AddComponent<Overlay>();
    Step();
    auto img = renderer->RenderFrameToImage();
    ASSERT_TRUE(img);
    EXPECT_GT(renderer->LastStats().devGuiDraws, 0);
    EXPECT_FALSE(Near(img->PixelFromBottom(45, 5), {0, 0, 1, 1}, 0.05f));
    DevGui::SetFrameTimeVisible(true);
}

}  // namespace
}  // namespace mw
