#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_types.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "support/engine_fixture.h"

namespace mw {
namespace {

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
    cam.AddComponent<Camera>().ClearMode = CameraClear::Color;
    for (int i = 0; i < 40; ++i) {
        auto mat = std::make_shared<Material>(Color{i / 40.0f, 0.5f, 1, 1}, Shading::Glossy);
        Renderer("sphere", mat, {static_cast<float>(i % 8) - 4, static_cast<float>(i / 8) - 2, 0});
    }
    auto board = std::make_shared<Material>(Color::White(), Shading::Lit);
    Renderer("box", board, {0, 0, 1});
    auto& hidden = Renderer("box", board, {500, 0, 0});  // outside the view
    engine->GetModule<mw::Renderer>().Settings().shadows = false;
    const RenderStats& s = engine->GetModule<mw::Renderer>().BuildFrame(200, 400);
    EXPECT_EQ(s.meshBatches, 2);
    EXPECT_EQ(s.drawCalls, 2);
    EXPECT_EQ(s.instances, 41);
    (void)hidden;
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
    a.SetColor({1, 0, 0, 1});
    EXPECT_EQ(a.GetColor(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(b.GetColor(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(shared->BaseColor, (Color{0, 0, 1, 1}));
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
