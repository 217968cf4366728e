/*
 * Checks what the renderer decides to draw, and how materials load and are shared, without asking
 * for a GL context. The fixture places meshes through one helper, BuildFrame turns the scene into
 * counts of batches, draw calls, instances and triangles, and the tests compare those counts
 * between scenes and quality settings. Separate tests cover the size a frame is drawn at under a
 * pixel budget and the render hook when there is no window.
 */
#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_types.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "support/engine_fixture.h"

namespace mw {
namespace {

// Registers the render types before each test body, since one test loads a Material by its type
// name. The helper Renderer hides the class of the same name inside the tests, which is why they
// write mw::Renderer for the module. It names each object after its mesh, so several objects can
// share a name.
class RendererTest : public test::EngineTest {
  protected:
    RendererTest() { RegisterRenderTypes(); }
    MeshRenderer& Renderer(const std::string& mesh, std::shared_ptr<Material> mat, const glm::vec3& pos) {
        SceneObject& o = engine->CreateObject(mesh);
        o.GetTransform().SetPosition(pos);
        auto& r = o.AddComponent<MeshRenderer>();
        r.SetMesh(mesh);
        r.SetMaterial(0, std::move(mat));
        return r;
    }
};

// Equal meshes share one instanced draw whatever their colours; another look or mesh is another.
TEST_F(RendererTest, EqualMeshesBatchIntoOneDraw) {
    SceneObject& cam = engine->CreateObject("Camera");
    cam.GetTransform().SetPosition({0, 0, -30});
    // A plain colour clear keeps a background gradient from adding a draw call to the count.
    cam.AddComponent<Camera>().ClearMode = CameraClear::Color;
    for (int i = 0; i < 40; ++i) {
        auto mat =
            std::make_shared<Material>(Color{static_cast<float>(i) / 40.0f, 0.5f, 1, 1}, Shading::Glossy);
        // Fills five rows of eight: x runs from -4 to 3 and y from -2 to 2, so i = 39 lands at (3,
        // 2), well inside the view.
        const int row = i / 8;
        Renderer("sphere", mat, {static_cast<float>(i % 8) - 4, static_cast<float>(row) - 2.0f, 0});
    }
    auto board = std::make_shared<Material>(Color::White(), Shading::Lit);
    Renderer("box", board, {0, 0, 1});
    auto& hidden = Renderer("box", board, {500, 0, 0});  // outside the view
    // Shadow passes add draws of their own; without them draw calls equal mesh batches.
    engine->GetModule<mw::Renderer>().Settings().shadows = false;
    const RenderStats& s = engine->GetModule<mw::Renderer>().BuildFrame(200, 400);
    EXPECT_EQ(s.meshBatches, 2);
    EXPECT_EQ(s.drawCalls, 2);
    // 40 spheres and the box in view make 41; the box at x = 500 is culled before it is counted.
    EXPECT_EQ(s.instances, 41);
    (void)hidden;
}

// A target over the pixel budget is drawn at the budget with its shape kept; one within it, or no
// budget at all, is drawn as it is.
TEST(RenderQualityTest, DrawnSizeKeepsWithinTheBudgetAndTheShape) {
    struct Case {
        // In order: no budget, a target within it, an upright and a lying target over it, and a
        // budget of one pixel. 1081x2341 is about 2.53 million pixels, so its sides shrink by
        // about 0.555 to roughly 600x1300. For 10x1000 at one pixel the width would round to 0,
        // but it must stay at least 1.
        int maxPixels, width, height;
    } cases[] = {
        {0, 1081, 2341}, {780000, 450, 975}, {780000, 1081, 2341}, {780000, 2341, 1081}, {1, 10, 1000}};
    for (const Case& c : cases) {
        RenderQuality q;
        q.maxPixels = c.maxPixels;
        int w = 0, h = 0;
        q.DrawnSize(c.width, c.height, w, h);
        SCOPED_TRACE(std::to_string(c.maxPixels) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        EXPECT_GE(w, 1);
        EXPECT_GE(h, 1);
        EXPECT_LE(w, c.width);
        EXPECT_LE(h, c.height);
        if (c.maxPixels == 0 || c.width * c.height <= c.maxPixels) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
        } else if (c.maxPixels > 100) {
            EXPECT_LE(w * h, c.maxPixels * 1.01);
            EXPECT_GE(w * h, c.maxPixels * 0.98);
            EXPECT_NEAR(static_cast<double>(w) / h, static_cast<double>(c.width) / c.height, 0.01);
        }
    }
}

// The software look draws the lighter sphere and tube, and glass once, and casts the marbles'
// shadows with a lighter sphere still; the full look is unchanged.
TEST_F(RendererTest, SoftwareQualityDrawsLighterMarblesAndGlassOnce) {
    SceneObject& cam = engine->CreateObject("Camera");
    cam.GetTransform().SetPosition({0, 0, -30});
    cam.AddComponent<Camera>().ClearMode = CameraClear::Color;
    for (int i = 0; i < 4; ++i)
        Renderer("sphere", std::make_shared<Material>(Color{0.2f, 0.5f, 1, 1}, Shading::Glossy),
                 {static_cast<float>(i), 0, 0});
    Renderer("tube", std::make_shared<Material>(Color{1, 1, 1, 0.3f}, Shading::Glass), {0, 2, 0});
    mw::Renderer& r = engine->GetModule<mw::Renderer>();
    r.Settings().shadows = false;
    // Kept as copies, so the later builds cannot change the numbers being compared.
    const RenderStats full = r.BuildFrame(200, 400);
    const RenderStats light = r.BuildFrame(200, 400, RenderQuality::Software());
    EXPECT_EQ(full.drawCalls, 3);  // the marbles, the glass's inside and its near side
    EXPECT_EQ(light.drawCalls, 2);
    // Glass drawn in two passes still counts as one instance, so the counts match although the
    // draw calls differ.
    EXPECT_EQ(light.instances, full.instances);
    EXPECT_LT(light.triangles * 3, full.triangles);
    // Software quality belongs to the one call: the next build without it is back at the full
    // count.
    EXPECT_EQ(r.BuildFrame(200, 400).triangles, full.triangles);

    r.Settings().shadows = true;
    const RenderStats fullShadows = r.BuildFrame(200, 400);
    const RenderStats lightShadows = r.BuildFrame(200, 400, RenderQuality::Software());
    // Four marbles cast shadows (the glass casts none): the full look with the sphere it draws, the
    // software look with fewer triangles than it draws them with.
    const long sphere = static_cast<long>(Meshes::Get("sphere")->indices.size() / 3);
    EXPECT_EQ(fullShadows.shadowTriangles, 4 * sphere);
    const long lighter = static_cast<long>(Meshes::Get("sphere")->lighter->indices.size() / 3);
    EXPECT_GT(lightShadows.shadowTriangles, 0);
    // The shadow sphere must have fewer than half the triangles of the lighter sphere that is
    // drawn.
    EXPECT_LT(lightShadows.shadowTriangles * 2, 4 * lighter);
}

TEST_F(RendererTest, MaterialLoadsFromJsonWithSafeDefaults) {
    assets.WriteJson(
        "materials/marble_blue.asset.json",
        {{"type", "Material"}, {"Color", "#3366FF"}, {"Shading", "Glossy"}, {"Smoothness", 0.9}});
    assets.WriteJson("materials/broken.asset.json",
                     {{"type", "Material"}, {"Shading", "Shiny"}, {"Rim", 0.5}});
    auto m = engine->Assets().Load<Material>("materials/marble_blue");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Look, Shading::Glossy);
    EXPECT_NEAR(m->BaseColor.b, 1, 1e-6);
    EXPECT_FLOAT_EQ(m->Smoothness, 0.9f);
    // Starts after the good material has loaded, so the message naming "Shiny" can only come from
    // the broken one. The unknown shading falls back to Lit while the valid Rim beside it is still
    // read.
    LogCapture log;
    auto broken = engine->Assets().Load<Material>("materials/broken");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->Look, Shading::Lit);
    EXPECT_FLOAT_EQ(broken->Rim, 0.5f);
    EXPECT_TRUE(log.Contains("Shiny"));
}

TEST_F(RendererTest, MaterialInstanceChangesOneRendererOnly) {
    auto shared = std::make_shared<Material>(Color{0, 0, 1, 1});
    auto& a = Renderer("sphere", shared, {});
    auto& b = Renderer("sphere", shared, {});
    // Gives the first renderer a material of its own before changing it. Writing to the shared one
    // would recolour the second renderer too.
    a.SetColor({1, 0, 0, 1});
    // The extra parentheses keep the preprocessor from splitting the braces at their commas into
    // separate macro arguments.
    EXPECT_EQ(a.GetColor(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(b.GetColor(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(shared->BaseColor, (Color{0, 0, 1, 1}));
    // Setting the shared material again drops the private copy, and the alpha change below must
    // then make a new one.
    a.SetMaterial(0, shared);
    EXPECT_EQ(a.GetMaterial(0), shared);
    a.SetAlpha(0.5f);
    EXPECT_NE(a.GetMaterial(0), shared);
    EXPECT_FLOAT_EQ(shared->BaseColor.a, 1);
}

TEST_F(RendererTest, RenderHookDoesNothingWithoutAWindow) {
    engine->GetModule<mw::Renderer>();
    engine->SetRendering(true);
    Step(2);
    EXPECT_FALSE(engine->GetModule<mw::Renderer>().HasGpu());
}

}  // namespace
}  // namespace mw
