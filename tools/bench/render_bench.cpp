// Frame cost of the renderer on the CPU: a board of 300 meshes, 60 glossy marbles with trails, 200
// particles and a full canvas. "Build" plans the frame (culling, batching, instance data, trail and
// particle geometry, canvas quads) without GL; "BuildAndSubmit" adds the GL calls into an
// off-screen target without waiting for the GPU. "WindowFrame" is a whole frame of a hidden
// 1080 x 2340 window, the GPU waited for: under a software GL (llvmpipe) it is what windowed play
// costs, with the full look (/0) and with the look such a window draws (/1). Counters: draw calls
// per frame, instances, triangles.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/gl/gl_api.h"

#include "phone_window.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/gl/gl_shader.h"
#include "platform/render/camera.h"
#include "platform/render/gl_backend.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "platform/render/trail_renderer.h"
#include "platform/render/window.h"
#include "platform/ui/canvas_draw_list.h"

namespace mw {
namespace {

// Each benchmark that draws the board builds a scene of its own. The marbles list points at
// transforms owned by the engine, and the renderer is handed the address of canvas, so a scene
// must stay where it was built while its engine is in use.
struct BoardScene {
    std::unique_ptr<Engine> engine;
    CanvasDrawList canvas;
    std::vector<Transform*> marbles;

    BoardScene() {
        Log::SetConsoleEnabled(false);
        Screen::SetVirtualSize(1080, 2340);
        engine = std::make_unique<Engine>();
        engine->CreateScene("Bench");
        SceneObject& cam = engine->CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.GetTransform().SetPosition({0, 0, -38});
        cam.AddComponent<Camera>();
        engine->CreateObject("Sun").AddComponent<Light>().GetTransform().SetEulerAngles({50, 20, 0});
        auto& ambient = engine->CreateObject("Ambient").AddComponent<Light>();
        ambient.Type = LightType::Ambient;

        auto board = std::make_shared<Material>(Color{0.95f, 0.92f, 0.98f, 1});
        auto edge = std::make_shared<Material>(Color{0.5f, 0.7f, 1, 1});
        auto glass = std::make_shared<Material>(Color{0.8f, 0.9f, 1, 0.3f}, Shading::Glass);
        // The list repeats every six pieces, and the same index picks the material: 1 and 2 are
        // glass, 3 and 5 edge, 0 and 4 board. That gives 100 pieces of each material, and tubes in
        // both glass and edge.
        const char* pieces[] = {"box", "tube", "tube_curved", "cylinder", "box", "tube"};
        for (int i = 0; i < 300; ++i) {
            SceneObject& o = engine->CreateObject("Piece" + std::to_string(i));
            // Fifteen to a row makes 20 rows, x from -7 to 7 and y from -10 to 9. Piece 37 is in
            // row 2, column 7, so it sits at x = 0, y = -8.
            const int row = i / 15;
            o.GetTransform().SetPosition(
                {static_cast<float>(i % 15) - 7, static_cast<float>(row) - 10.0f, 0.5f});
            o.GetTransform().SetLocalScale(glm::vec3(0.8f));
            auto& r = o.AddComponent<MeshRenderer>();
            r.SetMesh(pieces[i % 6]);
            r.SetMaterial(0, i % 6 == 1 || i % 6 == 2 ? glass : (i % 2 ? edge : board));
        }
        for (int i = 0; i < 60; ++i) {
            SceneObject& o = engine->CreateObject("Marble" + std::to_string(i));
            const int row = i / 10;
            // Six rows of ten, two units apart. At z = -0.5 the marbles lie nearer the camera than
            // the pieces at z = 0.5.
            o.GetTransform().SetPosition(
                {static_cast<float>(i % 10) - 5, static_cast<float>(row) * 2 - 6.0f, -0.5f});
            auto& r = o.AddComponent<MeshRenderer>();
            r.SetMesh("sphere");
            // Each marble gets a Material of its own though there are just two colours, while the
            // pieces share three between them.
            auto m = std::make_shared<Material>(i % 2 ? Color{0.2f, 0.45f, 1, 1} : Color{1, 0.85f, 0.2f, 1},
                                                Shading::Glossy);
            m->Smoothness = 0.9f;
            m->Reflectivity = 0.6f;
            r.SetMaterial(0, m);
            auto& t = o.AddComponent<TrailRenderer>();
            // Half a second is 30 ticks of Step, and a marble moves 0.05 per tick, the same as the
            // minimum vertex distance below. Changing the speed, the tick or either setting
            // changes how much trail geometry is measured.
            t.Time = 0.5f;
            t.MinVertexDistance = 0.05f;
            marbles.push_back(&o.GetTransform());
        }
        for (int i = 0; i < 4; ++i) {
            auto& ps = engine->CreateObject("Fx" + std::to_string(i)).AddComponent<ParticleSystem>();
            ps.Looping = true;
            // Five seconds outlasts the 40 warm-up ticks, about 0.67 s, so the particles are still
            // alive when measuring starts. Four systems with bursts of 50 make the 200.
            ps.StartLifetime = FloatRange(5);
            ps.Bursts = {ParticleBurst{0, 50, 50, 1, 0.01f}};
            ps.Duration = 100;
        }
        auto atlas = std::make_shared<CanvasTexture>();
        atlas->width = atlas->height = 256;
        atlas->channels = 1;
        atlas->pixels.assign(std::size_t{256} * 256, 255);
        for (int i = 0; i < 150; ++i) {
            CanvasCommand c;
            const int row = i / 10;
            // Ten columns and fifteen rows put the centres at x 50 to 950 and y 60 to 2160, inside
            // the 1080 x 2340 virtual screen. The 90 x 60 quads are spaced 100 x 150 apart, so
            // none overlap.
            c.center = {static_cast<float>(i % 10) * 100 + 50, static_cast<float>(row) * 150 + 60.0f};
            c.size = {90, 60};
            // Rounding goes by threes and texture by twos, so every six commands hold all four
            // combinations: 0 is rounded and plain, 3 rounded and textured, 1 square and textured,
            // 2 square and plain.
            c.cornerRadius = i % 3 == 0 ? 12.0f : 0.0f;
            if (i % 2) c.texture = atlas;
            canvas.commands.push_back(c);
        }
        // Fill the trails with half a second of motion.
        for (int f = 0; f < 40; ++f) Step();
        engine->GetModule<Renderer>().SetCanvasSource(&canvas);
    }
    // Moves the marbles before the tick, so the trails see the new positions in that same tick.
    // Once WindowFrame has turned rendering on, the tick also draws the frame.
    void Step() {
        for (Transform* t : marbles) t->Translate({0, -0.05f, 0});
        engine->Tick(1.0 / 60.0);
    }
};

void Build(benchmark::State& state) {
    BoardScene scene;
    Renderer& r = scene.engine->GetModule<Renderer>();
    // Nothing ticks between iterations, so the same still scene is planned each time.
    for (auto _ : state) benchmark::DoNotOptimize(r.BuildFrame(1080, 2340));
    // One more plan, outside the timed loop, to read the counters from.
    const RenderStats& s = r.BuildFrame(1080, 2340);
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["instances"] = s.instances;
    state.counters["particles"] = s.particles;
    state.counters["trailVerts"] = s.trailVertices;
    state.counters["canvasQuads"] = s.canvasQuads;
    state.counters["triangles"] = static_cast<double>(s.triangles);
}
BENCHMARK(Build)->Unit(benchmark::kMillisecond);

void BuildAndSubmit(benchmark::State& state) {
    BoardScene scene;
    Renderer& r = scene.engine->GetModule<Renderer>();
    r.Settings().drawDevGui = false;
    // Done before the loop so that GPU setup is not timed. SkipWithError does not leave the
    // function, hence the return.
    if (!r.EnsureGpu()) {
        state.SkipWithError("no GL context");
        return;
    }
    // An 8 x 8 target leaves very few pixels to shade, so the cost of drawing them hardly weighs
    // on the result.
    for (auto _ : state) benchmark::DoNotOptimize(r.RenderCameraToImage(*Camera::Main(), 8, 8));
    state.counters["drawCalls"] = r.LastStats().drawCalls;
}
BENCHMARK(BuildAndSubmit)->Unit(benchmark::kMillisecond);

void WindowFrame(benchmark::State& state) {
    BoardScene scene;
    Window window;
    WindowSettings ws = ::bench::PhoneWindowSettings();
    ws.hidden = true;
    ws.offscreenDriver = true;
    if (!window.Open(ws)) {
        state.SkipWithError("no window");
        return;
    }
    Renderer& r = scene.engine->GetModule<Renderer>();
    r.Settings().drawDevGui = false;
    // Argument 0 replaces the software window's quality with a default RenderQuality; argument 1
    // leaves the renderer's setting alone.
    if (state.range(0) == 0) r.Settings().softwareWindow = RenderQuality{};
    r.AttachWindow(&window);
    scene.engine->SetRendering(true);
    // One untimed frame with the window attached takes the first-use work, and glFinish waits for
    // it, so it does not spill into the first measured frame.
    scene.Step();
    glFinish();
    for (auto _ : state) {
        scene.Step();
        glFinish();
    }
    state.counters["softwareGl"] = window.SoftwareGl() ? 1 : 0;
    state.counters["drawCalls"] = r.LastStats().drawCalls;
    state.counters["triangles"] = static_cast<double>(r.LastStats().triangles);
    scene.engine->SetRendering(false);
    // The window is declared after the scene and so destroyed before it; the renderer has to let
    // go of it first.
    r.AttachWindow(nullptr);
}
BENCHMARK(WindowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What any frame of a 1080 x 2340 window costs before the game draws anything: a clear and the swap
// (/0), then with a 540 x 1170 picture scaled up into it by a blit, filtered (/1) or not (/2), or
// by a triangle that samples it, filtered (/3) or not (/4).
void WindowFloor(benchmark::State& state) {
    Window window;
    if (!window.Open(::bench::PhoneWindowSettings())) {
        state.SkipWithError("no window");
        return;
    }
    const auto mode = state.range(0);
    GLuint fbo = 0, color = 0, vao = 0;
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 540, 1170, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // This filter acts in modes 3 and 4, which sample the texture; the blit names its own. It must
    // be set in any case, since GL's default minifying filter needs mipmaps this texture lacks.
    const GLint filter = mode == 1 || mode == 3 ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    // The triangle has no vertex attributes, but a core profile still needs a vertex array bound
    // to draw.
    glGenVertexArrays(1, &vao);
    // Vertices 0, 1 and 2 give p = (0,0), (2,0) and (0,2), hence corners (-1,-1), (3,-1) and
    // (-1,3): one triangle covering the window, with vUv running 0 to 1 across the visible part.
    const GLuint program = LinkShaderProgram(
        window.IsGles() ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n",
        "out vec2 vUv; void main() { vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));"
        " vUv = p; gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }",
        "in vec2 vUv; uniform sampler2D uPicture; layout(location = 0) out vec4 oColor;"
        " void main() { oColor = texture(uPicture, vUv); }",
        "render_bench");
    const double cpuBefore = ProcessCpuMs();
    for (auto _ : state) {
        // Mode 0 clears the window itself. The others clear the small picture and leave the window
        // uncleared, as the scaled copy covers all of it.
        glBindFramebuffer(GL_FRAMEBUFFER, mode == 0 ? 0 : fbo);
        glViewport(0, 0, mode == 0 ? 1080 : 540, mode == 0 ? 2340 : 1170);
        glClearColor(0.5f, 0.6f, 0.9f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (mode == 1 || mode == 2) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, 540, 1170, 0, 0, 1080, 2340, GL_COLOR_BUFFER_BIT,
                              mode == 1 ? GL_LINEAR : GL_NEAREST);
        } else if (mode >= 3) {
            // The picture must be unbound as the target before it is sampled, as reading a texture
            // while drawing into it is undefined.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, 1080, 2340);
            glUseProgram(program);
            glBindTexture(GL_TEXTURE_2D, color);
            glBindVertexArray(vao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        window.Present();
        // Waits for the GPU within the iteration, so the time covers the drawing and not just the
        // queuing of commands.
        glFinish();
    }
    // Every thread's CPU time, the software GL's included: steadier than the wall clock on a busy machine.
    state.counters["cpu_ms"] = (ProcessCpuMs() - cpuBefore) / static_cast<double>(state.iterations());
    state.counters["softwareGl"] = window.SoftwareGl() ? 1 : 0;
    // These deletions need the GL context, so they come before window is destroyed at the end of
    // the function.
    glDeleteProgram(program);
    glDeleteVertexArrays(1, &vao);
    glDeleteTextures(1, &color);
    glDeleteFramebuffers(1, &fbo);
}
BENCHMARK(WindowFloor)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw
