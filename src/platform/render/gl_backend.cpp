/*
 * Draws a planned FrameData with OpenGL. Init links the canvas program and makes the shared
 * buffers; the other programs are linked when something first needs them. Draw uploads the frame's
 * arrays once, then walks the camera passes and canvas batches, which refer to those arrays by
 * offset. Meshes, pictures, shadow map and render targets are cached in Impl and refreshed when a
 * version or size changes, and Sweep drops cached meshes and canvas pictures whose owner is gone.
 * GL state is passed from step to step, so the order of calls matters. PassClock charges the time
 * between steps to the part just drawn.
 */
#include "platform/render/gl_backend.h"

#include "platform/gl/gl_api.h"

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <unordered_map>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/asset_database.h"
#include "platform/core/log.h"
#include "platform/gl/gl_offset.h"
#include "platform/gl/gl_shader.h"
#include "platform/render/frame_builder.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/shader_sources.h"
#include "platform/ui/canvas_draw_list.h"

namespace mw {

// CPU time used by all threads of the process, in milliseconds: 2 s and 500,000,000 ns give 2500.
// Two readings subtracted give the work done between them, without time spent asleep.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

namespace {
// Waits until the GL has carried out every command sent. A browser's WebGL finish() returns before
// its GPU process has drawn; reading a pixel back has to wait for it.
void WaitForGl() {
#ifdef __EMSCRIPTEN__
    // The read framebuffer is saved and put back, because the one-pixel read takes from the
    // default framebuffer while a pass may have another one bound.
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
#else
    glFinish();
#endif
}
}  // namespace

// A null times turns the clock off, and cpu is then dropped too, so Charge has one pointer to test
// first. Waiting before the first reading keeps GL work sent earlier out of the first part
// charged.
PassClock::PassClock(PassTimes* times, PassTimes* cpu) : _times(times), _cpu(times ? cpu : nullptr) {
    if (!_times) return;
    WaitForGl();
    _last = std::chrono::steady_clock::now();
    if (_cpu) _lastCpu = ProcessCpuMs();
}

// Adds the time since the previous Charge (or the constructor) to one member of the times, so each
// stretch belongs to the part named at its end. Because it adds, a part charged several times in a
// frame, such as background, collects the sum. When timing is on, it stalls until the GL has
// caught up.
void PassClock::Charge(double PassTimes::*part) {
    if (!_times) return;
    WaitForGl();
    const auto now = std::chrono::steady_clock::now();
    _times->*part += std::chrono::duration<double, std::milli>(now - _last).count();
    _last = now;
    if (_cpu) {
        const double cpu = ProcessCpuMs();
        _cpu->*part += cpu - _lastCpu;
        _lastCpu = cpu;
    }
}

namespace {

// A mesh's copy in the driver, remade when version differs from the mesh's own. The source is weak
// so that the cache does not keep a mesh alive; Sweep deletes the GL objects once it has expired.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::uint64_t version = 0;
    std::weak_ptr<const Mesh> source;
};

struct GpuTexture {
    GLuint id = 0;
    std::uint64_t version = 0;
    // Weak, so an upload does not keep its picture in memory. CanvasTextureFor fills it from the
    // frame's list of owners; while it is empty it counts as expired, and the next Sweep drops the
    // entry.
    std::weak_ptr<const CanvasTexture> source;
    std::uint64_t lastDrawn = 0;  // the backend's frame count
    bool decoded = false;         // its pixels come from `decode`, so it can be uploaded again later
};

// A picture read from a file and not drawn for this many frames leaves the driver; drawing it again
// decodes it again. What stays uploaded is what the screens show, not every picture a scene holds.
constexpr std::uint64_t kIdlePictureFrames = 600;

// An off-screen framebuffer with colour and depth-stencil renderbuffers. The size is kept so that
// EnsureTarget can tell whether the storage still fits.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};

// A mesh program and its uniforms' locations.
struct MeshProgram {
    GLuint id = 0;
    std::uint64_t uniformsFor = 0;  // the DrawMeshes call whose uniforms it holds
    // A location stays -1 when the linked variant does not use that uniform, and GL ignores values
    // sent to -1. That lets SetMeshUniforms serve each variant without asking what it contains.
    GLint viewProj = -1, lightViewProj = -1, normalOffset = -1, shading = -1, texture = -1, shadowMap = -1,
          hasShadow = -1, shadowStrength = -1, shadowTexel = -1, lightLook = -1, cameraPos = -1,
          lightDir = -1, lightColor = -1, lightCount = -1, ambient = -1, envTop = -1, envBottom = -1;

    // Links the mesh shaders behind the given header, which may end in #define lines, then looks
    // up the locations. On failure id is 0 and the caller has to remember it, or the next draw
    // would compile again.
    bool Link(const std::string& header, const char* owner) {
        id = LinkShaderProgram(header, shader_sources::kMeshVert, shader_sources::kMeshFrag, owner);
        if (!id) return false;
        viewProj = glGetUniformLocation(id, "uViewProj");
        lightViewProj = glGetUniformLocation(id, "uLightViewProj");
        normalOffset = glGetUniformLocation(id, "uNormalOffset");
        shading = glGetUniformLocation(id, "uShading");
        texture = glGetUniformLocation(id, "uTexture");
        shadowMap = glGetUniformLocation(id, "uShadowMap");
        hasShadow = glGetUniformLocation(id, "uHasShadow");
        shadowStrength = glGetUniformLocation(id, "uShadowStrength");
        shadowTexel = glGetUniformLocation(id, "uShadowTexel");
        lightLook = glGetUniformLocation(id, "uLightLook");
        cameraPos = glGetUniformLocation(id, "uCameraPos");
        lightDir = glGetUniformLocation(id, "uLightDir");
        lightColor = glGetUniformLocation(id, "uLightColor");
        lightCount = glGetUniformLocation(id, "uLightCount");
        ambient = glGetUniformLocation(id, "uAmbient");
        envTop = glGetUniformLocation(id, "uEnvTop");
        envBottom = glGetUniformLocation(id, "uEnvBottom");
        return true;
    }
    void Delete() {
        if (id) glDeleteProgram(id);
        id = 0;
    }
};

// These two size lightPrograms, and LightProgram clamps to them. An enum value added without
// raising the count here would be drawn with the last variant instead of its own.
constexpr int kShadings = 4;  // Shading's values
constexpr int kPatterns = 3;  // SurfacePattern's

}  // namespace

// All GL names and caches of one context. The default values mean "nothing made yet", which is
// what lets Abandon reset the whole backend by assigning a fresh Impl.
struct GlBackend::Impl {
    bool ready = false;
    bool gles = false;
    AssetDatabase* assets = nullptr;
    // Kept after Init because programs linked later need the same version and precision lines in
    // front of their source.
    std::string header;
    MeshProgram meshProgram;
    // The light look's programs, one a shading, pattern and whether the material has a picture, each
    // made the first time it is drawn.
    // [shading][pattern][textured]
    MeshProgram lightPrograms[kShadings][kPatterns][2];
    bool lightProgramsFailed = false;
    // The full look's, the shadow map's and the trails' programs are made the first time they draw:
    // linking the full look costs a software GL tens of milliseconds the first frame (a splash,
    // a menu) does not need, and a window drawn in software uses the light look's instead.
    bool meshProgramFailed = false, depthProgramFailed = false, dynamicProgramFailed = false,
         backgroundProgramFailed = false;
    // Numbers the DrawMeshes calls. It is raised before use, so the first number is 1 and cannot
    // match the 0 a new program holds in uniformsFor.
    std::uint64_t meshPasses = 0;
    GLuint depthProgram = 0, backgroundProgram = 0, dynamicProgram = 0, canvasProgram = 0;
    // Has no attributes enabled. The core profile refuses to draw without a vertex array bound,
    // even when the shader needs no vertex data, as for the gradient's triangle.
    GLuint emptyVao = 0;
    // The instances of all passes and batches in one buffer, refilled each frame. BindInstances
    // selects a batch's part by byte offset.
    GLuint instanceVbo = 0;
    GLuint dynamicVao = 0, dynamicVbo = 0, dynamicIbo = 0;
    GLuint canvasVao = 0, canvasVbo = 0, canvasIbo = 0;
    GLuint whiteTexture = 0;
    // What an untextured canvas quad binds (its shader never reads it): one channel, filtered and
    // clamped like the font atlases, so a software GL draws text and plain quads with one compiled
    // variant rather than one each.
    GLuint canvasBlank = 0;
    GLuint shadowFbo = 0, shadowMap = 0;
    // The light look reads the shadow map through this one, unfiltered (mesh.frag.glsl).
    GLuint nearestShadowSampler = 0;
    // Side length of the current shadow map in texels, 0 until one exists. It also sets the
    // viewport for the shadow pass and the texel size given to the mesh shader.
    int shadowSize = 0;
    // The target of an off-screen Draw, which ReadOffscreen reads. It lasts until the next Draw
    // into the window frees it.
    Target offscreen;
    Target scaled;  // a window's frame drawn smaller, then scaled up into it
    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    // By texture key, kept until Shutdown. A key whose picture failed to load maps to
    // whiteTexture, so the value is not always owned by its entry.
    std::unordered_map<int, GLuint> materialTextures;
    std::unordered_map<const CanvasTexture*, GpuTexture> canvasTextures;
    std::vector<float> scratch;
    // Shared working space for flipping pictures, padding short ones and reading pixels back. Its
    // contents mean nothing from one use to the next; only its capacity is worth keeping.
    std::vector<std::uint8_t> pixelScratch;
    // Counts the Draw calls that got past the size and readiness checks. It times Sweep and the
    // age of pictures.
    std::uint64_t frame = 0;
    int draws = 0;

    // Uniform locations of the depth, background, dynamic and canvas programs, filled in when each
    // program is linked.
    GLint depthLightViewProj = -1, bgTop = -1, bgBottom = -1;
    GLint dynViewProj = -1, dynParticles = -1, dynTextured = -1, dynTexture = -1;
    GLint canvasSize = -1, canvasTexture = -1, canvasPixelScale = -1;

    GpuMesh& MeshFor(const std::shared_ptr<const Mesh>& mesh);
    GLuint MaterialTexture(int key);
    GLuint CanvasTextureFor(const CanvasTexture* tex, const FrameData& frame);
    void EnsureShadowMap(int size);
    GLuint NearestShadowSampler();
    static void EnsureTarget(Target& t, int w, int h);
    static void FreeTarget(Target& t);
    void BindInstances(std::uint32_t first);
    void DrawBatch(const MeshBatch& b);
    void Sweep();
    // The parts of a frame, in drawing order: per camera the shadow map, the clear, meshes (opaque,
    // then transparent back to front), trails and particles; the canvas over everything.
    void UploadStreams(const FrameData& frame);
    void DrawShadowMap(const CameraPass& pass);
    void ClearForCamera(const CameraPass& pass);
    void DrawGradient(const CameraPass& pass, const RenderQuality& quality);
    // The gradient as a canvas quad, in the canvas's own state (RenderQuality::gradientByCanvas).
    void DrawGradientByCanvas(const CameraPass& pass);
    void UseCanvasState();
    // The light look's program for a batch, made on first use; nullptr (and from then on the full
    // look's program, with one error line) when one does not link.
    MeshProgram* LightProgram(const MeshBatch& b);
    // Made on first use; false (with one error line, and those draws left out) when it does not link.
    bool EnsureMeshProgram();
    bool EnsureDepthProgram();
    bool EnsureDynamicProgram();
    bool EnsureBackgroundProgram();
    void SetMeshUniforms(const MeshProgram& p, const CameraPass& pass, bool lightLook);
    // Opaque meshes, the gradient background behind them, then the transparent ones.
    void DrawMeshes(const CameraPass& pass, const RenderQuality& quality, PassClock& clock);
    void DrawDynamic(const CameraPass& pass);
    // Into a width x height viewport (the frame's, or smaller when it is scaled up after).
    void DrawCanvas(const FrameData& frame, int width, int height);
};

GlBackend::GlBackend() : _impl(std::make_unique<Impl>()) {}
// Defined here because deleting Impl needs its full type. It makes no GL calls, so GL objects
// still held are released by calling Shutdown beforehand, with the context current.
GlBackend::~GlBackend() = default;
bool GlBackend::Ready() const {
    return _impl->ready;
}

// Needs a current context. Calling it again when ready does nothing. If the canvas program does
// not link, everything is reset and false returned, so a later call starts from the beginning.
bool GlBackend::Init(bool gles, AssetDatabase* assets) {
    Impl& g = *_impl;
    if (g.ready) return true;
    g.gles = gles;
    g.assets = assets;
    // The #version line has to come first in a shader, so anything added, such as LightProgram's
    // defines, goes after this header. GLSL ES has no default precision for floats in fragment
    // shaders nor for sampler2DShadow, hence the extra lines there.
    g.header = gles ? "#version 300 es\nprecision highp float;\nprecision highp "
                      "int;\nprecision highp sampler2DShadow;\n"
                    : "#version 330 core\n";
    const std::string& header = g.header;
    using namespace shader_sources;
    g.canvasProgram = LinkShaderProgram(header, kCanvasVert, kCanvasFrag, "Renderer");
    if (!g.canvasProgram) {
        Shutdown();
        return false;
    }
    g.canvasSize = glGetUniformLocation(g.canvasProgram, "uCanvasSize");
    g.canvasTexture = glGetUniformLocation(g.canvasProgram, "uTexture");
    g.canvasPixelScale = glGetUniformLocation(g.canvasProgram, "uPixelScale");

    glGenVertexArrays(1, &g.emptyVao);
    glGenBuffers(1, &g.instanceVbo);

    glGenVertexArrays(1, &g.dynamicVao);
    glGenBuffers(1, &g.dynamicVbo);
    glGenBuffers(1, &g.dynamicIbo);
    // A vertex array records its element buffer and, with each attribute pointer, the array buffer
    // bound at that moment. Both buffers must therefore be bound after the array and before the
    // pointers; later uploads replace the buffers' contents without repeating this.
    glBindVertexArray(g.dynamicVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.dynamicVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.dynamicIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                          GlOffset(offsetof(DynamicVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                          GlOffset(offsetof(DynamicVertex, uv)));
    glEnableVertexAttribArray(2);
    // Four bytes per colour, normalised so that 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DynamicVertex),
                          GlOffset(offsetof(DynamicVertex, color)));

    glGenVertexArrays(1, &g.canvasVao);
    glGenBuffers(1, &g.canvasVbo);
    glGenBuffers(1, &g.canvasIbo);
    glBindVertexArray(g.canvasVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.canvasVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.canvasIbo);
    // The attribute numbers below must agree with the inputs of the canvas vertex shader. Offsets
    // are taken from CanvasVertex itself, so fields can move without changes here, but a new field
    // needs its own attribute.
    const GLsizei cs = sizeof(CanvasVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, cs, GlOffset(offsetof(CanvasVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, cs, GlOffset(offsetof(CanvasVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, cs, GlOffset(offsetof(CanvasVertex, local)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, cs, GlOffset(offsetof(CanvasVertex, color)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, cs, GlOffset(offsetof(CanvasVertex, shape)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, cs, GlOffset(offsetof(CanvasVertex, fill)));
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, cs, GlOffset(offsetof(CanvasVertex, clip)));
    // Unbound so that a later bind of an element buffer does not replace the canvas's own in this
    // vertex array.
    glBindVertexArray(0);

    // Used for both one-pixel textures: the RGBA one reads all four bytes, the one-channel one
    // just the first.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &g.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, g.whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenTextures(1, &g.canvasBlank);
    glBindTexture(GL_TEXTURE_2D, g.canvasBlank);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.ready = true;
    return true;
}

// Deletes the GL objects held, then forgets their names through Abandon. The context that made
// them has to be current. Names that are still 0 are skipped or ignored by GL, so it also serves
// an Init that stopped halfway.
void GlBackend::Shutdown() {
    Impl& g = *_impl;
    auto delProgram = [](GLuint& p) {
        if (p) glDeleteProgram(p);
        p = 0;
    };
    g.meshProgram.Delete();
    for (auto& row : g.lightPrograms)
        for (auto& variants : row)
            for (MeshProgram& p : variants) p.Delete();
    delProgram(g.depthProgram);
    delProgram(g.backgroundProgram);
    delProgram(g.dynamicProgram);
    delProgram(g.canvasProgram);
    for (auto& [id, m] : g.meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    g.meshes.clear();
    // Several failed keys can share whiteTexture, so it is passed over here and deleted once
    // below.
    for (auto& [k, t] : g.materialTextures)
        if (t != g.whiteTexture) glDeleteTextures(1, &t);
    g.materialTextures.clear();
    for (auto& [k, t] : g.canvasTextures) glDeleteTextures(1, &t.id);
    g.canvasTextures.clear();
    const GLuint buffers[] = {g.instanceVbo, g.dynamicVbo, g.dynamicIbo, g.canvasVbo, g.canvasIbo};
    for (GLuint b : buffers)
        if (b) glDeleteBuffers(1, &b);
    const GLuint vaos[] = {g.emptyVao, g.dynamicVao, g.canvasVao};
    for (GLuint v : vaos)
        if (v) glDeleteVertexArrays(1, &v);
    if (g.whiteTexture) glDeleteTextures(1, &g.whiteTexture);
    if (g.canvasBlank) glDeleteTextures(1, &g.canvasBlank);
    if (g.shadowMap) glDeleteTextures(1, &g.shadowMap);
    if (g.shadowFbo) glDeleteFramebuffers(1, &g.shadowFbo);
    if (g.nearestShadowSampler) glDeleteSamplers(1, &g.nearestShadowSampler);
    Impl::FreeTarget(g.offscreen);
    Impl::FreeTarget(g.scaled);
    Abandon();
}

// Forgets all GL names without deleting them and makes no GL calls, so it can run when the context
// no longer exists. The failure flags are cleared as well, so programs get a new try. Init has to
// run again before Draw does anything, since ready is false.
void GlBackend::Abandon() {
    AssetDatabase* assets = _impl->assets;
    *_impl = Impl{};
    _impl->assets = assets;
}

// Returns the mesh's GL copy, uploading it when it is new or its version has changed. An upload
// leaves the mesh's vertex array bound. References into the map survive later insertions, so the
// result holds until Sweep or Shutdown erases the entry.
GpuMesh& GlBackend::Impl::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
    GpuMesh& gm = meshes[mesh->Id()];
    if (gm.vao && gm.version == mesh->Version()) return gm;
    // The first upload is hinted as static. A mesh that arrives a second time has shown that it
    // changes, so from then on its vertices are hinted as dynamic.
    const bool fresh = gm.vao == 0;
    if (fresh) {
        glGenVertexArrays(1, &gm.vao);
        glGenBuffers(1, &gm.vbo);
        glGenBuffers(1, &gm.ibo);
    }
    gm.source = mesh;
    gm.version = mesh->Version();
    const std::size_t n = mesh->positions.size();
    // Eight floats a vertex, 32 bytes: position at byte 0, normal at 12, uv at 24. The attribute
    // pointers below repeat these numbers and must change with them.
    scratch.resize(n * 8);
    for (std::size_t i = 0; i < n; ++i) {
        float* v = &scratch[i * 8];
        v[0] = mesh->positions[i].x;
        v[1] = mesh->positions[i].y;
        v[2] = mesh->positions[i].z;
        // Normals and uvs may be fewer than the positions: a missing normal points up and a
        // missing uv is 0, so the upload does not read past their ends.
        const glm::vec3 nrm = i < mesh->normals.size() ? mesh->normals[i] : glm::vec3(0, 1, 0);
        v[3] = nrm.x;
        v[4] = nrm.y;
        v[5] = nrm.z;
        const glm::vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : glm::vec2(0);
        v[6] = uv.x;
        v[7] = uv.y;
    }
    glBindVertexArray(gm.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(float)), scratch.data(),
                 fresh ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
    // Bound while the mesh's vertex array is, which is how the array remembers it for drawing. All
    // submeshes share this one buffer; DrawBatch picks a range.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)), mesh->indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, GlOffset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, GlOffset(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, GlOffset(24));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Locations 3 to 9 are InstanceData's seven vec4s: four model columns, colour, emission and
    // params. A divisor of 1 advances them once per instance instead of once per vertex. Their
    // pointers are not set here, so BindInstances has to run before the mesh is drawn.
    for (int a = 3; a <= 9; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    return gm;
}

// Points the instance attributes at the batch's first instance, as GL 3.3 and ES 3.0 have no draw
// call with a base instance. InstanceData is 112 bytes, so first = 10 starts at byte 1120, with
// its colour at 1184. The pointers go into the bound vertex array, so the mesh's must be bound
// already.
void GlBackend::Impl::BindInstances(std::uint32_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const std::size_t base = static_cast<std::size_t>(first) * sizeof(InstanceData);
    const GLsizei stride = sizeof(InstanceData);
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride, GlOffset(base + sizeof(glm::vec4) * c));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, GlOffset(base + offsetof(InstanceData, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                          GlOffset(base + offsetof(InstanceData, emission)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, GlOffset(base + offsetof(InstanceData, params)));
}

// Draws one submesh for all instances of the batch. The caller has chosen program, textures and
// blend state, and UploadStreams has filled the instance buffer. It serves the shadow, opaque and
// transparent batches alike, and each call counts as one draw.
void GlBackend::Impl::DrawBatch(const MeshBatch& b) {
    GpuMesh& gm = MeshFor(b.mesh);
    glBindVertexArray(gm.vao);
    BindInstances(b.firstInstance);
    const SubMesh sm = b.mesh->GetSubMesh(b.subMesh);
    // The start is passed in bytes: an indexStart of 36 becomes offset 144, as an index takes 4
    // bytes.
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                            GlOffset(static_cast<std::size_t>(sm.indexStart) * sizeof(std::uint32_t)),
                            static_cast<GLsizei>(b.instanceCount));
    ++draws;
}

// Returns the texture for a material's key, loading it on first use; keys of 0 or less mean no
// picture and give white. Loading binds the new texture to the active unit, so callers bind the
// result themselves afterwards.
GLuint GlBackend::Impl::MaterialTexture(int key) {
    if (key <= 0) return whiteTexture;
    if (auto it = materialTextures.find(key); it != materialTextures.end()) return it->second;
    // White until a picture has been loaded, so every way of failing below ends with a texture
    // that can be drawn.
    GLuint id = whiteTexture;
    const std::string& path = Material::TexturePath(key);
    std::optional<std::filesystem::path> file = assets ? ConfineAssetFile(*assets, path) : std::nullopt;
    std::optional<RgbaImage> img = file ? ReadImageFile(file->string()) : std::nullopt;
    if (img) {
        // Files run top to bottom; texture coordinates start at the bottom.
        const std::size_t row = static_cast<std::size_t>(img->width) * 4;
        // Row y goes to row height - 1 - y: with 4 rows, file row 0 lands in row 3, the top in
        // GL's coordinates.
        pixelScratch.resize(img->rgba.size());
        for (int y = 0; y < img->height; ++y)
            std::copy_n(&img->rgba[static_cast<std::size_t>(y) * row], row,
                        &pixelScratch[static_cast<std::size_t>(img->height - 1 - y) * row]);
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixelScratch.data());
        // The minifying filter set next reads mipmaps, and without them the texture would be
        // incomplete.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    } else {
        Log::Error("Renderer : texture \"" + path + "\" is not available; drawing white");
    }
    // Failures are stored too, so a missing file is looked for and reported once per key, not each
    // time it is drawn.
    materialTextures[key] = id;
    return id;
}

// Returns the uploaded canvas picture, or the blank one for null. It uploads when the entry is new
// or the picture's version has changed, reusing the GL name in the second case. The upload goes to
// the active unit, which the caller has set to 0.
GLuint GlBackend::Impl::CanvasTextureFor(const CanvasTexture* tex, const FrameData& frame) {
    if (!tex) return canvasBlank;
    GpuTexture& gt = canvasTextures[tex];
    // Set before the early return, so that a picture drawn from the cache also counts as in use
    // and Sweep leaves it alone.
    gt.lastDrawn = this->frame;
    if (gt.id && gt.version == tex->version) return gt.id;
    // The batch holds a bare pointer, so the owner is looked up in the frame's list to get
    // something a weak reference can follow. The search happens on an upload, not on each draw.
    for (const auto& keep : frame.canvasTextures)
        if (keep.get() == tex) gt.source = keep;
    if (!gt.id) glGenTextures(1, &gt.id);
    gt.version = tex->version;
    glBindTexture(GL_TEXTURE_2D, gt.id);
    // One channel stays one channel; any other count is read as RGBA, four bytes a pixel.
    const int ch = tex->channels == 1 ? 1 : 4;
    const std::size_t row = static_cast<std::size_t>(tex->width) * ch;
    const std::size_t need = row * static_cast<std::size_t>(tex->height);
    std::vector<std::uint8_t> decoded;
    // Pixels already in memory win over decode. A decoded picture is held here just for the
    // upload, and marked so that Sweep may drop it when idle, since it can be made again.
    gt.decoded = tex->pixels.empty() && tex->decode;
    if (gt.decoded) decoded = tex->decode();
    const std::vector<std::uint8_t>& given = gt.decoded ? decoded : tex->pixels;
    // Canvas textures keep their rows as they come (first row at v = 0): the canvas's uv rectangles
    // are in image space. A short buffer is padded with transparent pixels.
    const std::uint8_t* pixels = given.data();
    // For example, a 10 x 10 RGBA picture needs 400 bytes; if 300 come, the last 100 are zeros.
    // Without this the upload would read past the end of the buffer.
    if (given.size() < need) {
        pixelScratch.assign(need, 0);
        std::copy_n(given.data(), given.size(), pixelScratch.data());
        pixels = pixelScratch.data();
    }
    // GL expects rows to start at multiples of 4 bytes unless told otherwise. A one-channel row 5
    // pixels wide is 5 bytes, and GL would step 8 and skew the picture. The default is put back
    // below for other uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (ch == 1)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, tex->width, tex->height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width, tex->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // No mipmaps are made here, so the minifying filter must be one that does not ask for them;
    // GL's default does.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return gt.id;
}

// Makes the depth texture, or replaces it when the size changes, and attaches it to the shadow
// framebuffer. That framebuffer is left bound, so Draw calls this before it binds its own target.
void GlBackend::Impl::EnsureShadowMap(int size) {
    if (shadowMap && shadowSize == size) return;
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    if (shadowMap) glDeleteTextures(1, &shadowMap);
    glGenTextures(1, &shadowMap);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup returns whether the given depth is at most the stored one, that
    // is, lit, instead of the depth itself. Linear filtering then blends comparison results, which
    // softens the edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    // There is no colour attachment, so drawing and reading of colour are switched off; desktop GL
    // 3.3 otherwise treats the framebuffer as incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    shadowSize = size;
}

// Gives the target storage of the wanted size, keeping its GL names when just the size changes.
// New storage has undefined contents, and the target's framebuffer stays bound; Draw rebinds and
// clears after it.
void GlBackend::Impl::EnsureTarget(Target& t, int w, int h) {
    if (t.fbo && t.width == w && t.height == h) return;
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenRenderbuffers(1, &t.color);
        glGenRenderbuffers(1, &t.depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("Renderer : the off-screen target is incomplete");
    // Recorded even when the check above failed, so the error is logged once for the allocation
    // and not on each frame.
    t.width = w;
    t.height = h;
}

// Resets the struct as well, so freeing twice is harmless and the next EnsureTarget starts anew.
void GlBackend::Impl::FreeTarget(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteRenderbuffers(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = Target{};
}

// Frees meshes and canvas pictures whose owners are gone, and decoded pictures that have been
// idle. Material textures are not touched. Erasing returns the next iterator, so the loops advance
// by hand only when an entry stays.
void GlBackend::Impl::Sweep() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = canvasTextures.begin(); it != canvasTextures.end();) {
        const GpuTexture& t = it->second;
        // The age is tested only when Sweep runs, every 240 frames, so a picture may stay longer
        // than the limit: last drawn at frame 100, it is 380 frames old at 480 and kept, then 620
        // old at 720 and dropped.
        if (t.source.expired() || (t.decoded && frame - t.lastDrawn > kIdlePictureFrames)) {
            glDeleteTextures(1, &it->second.id);
            it = canvasTextures.erase(it);
        } else {
            ++it;
        }
    }
}

// Draws the whole frame and returns the number of draw calls, or 0 when not ready or the size is
// empty. Off-screen, the picture is left in g.offscreen for ReadOffscreen; otherwise it goes to
// the default framebuffer.
int GlBackend::Draw(const FrameData& frame, const RenderSettings& settings, bool offscreen,
                    PassClock& clock) {
    Impl& g = *_impl;
    if (!g.ready || frame.width <= 0 || frame.height <= 0) return 0;
    g.draws = 0;
    if (++g.frame % 240 == 0) g.Sweep();
    // Programs linked for the frames so far are kept from the second frame on, never while the
    // first one waits.
    if (g.frame > 1) {
        SaveNewProgramBinaries();
        ReleaseIdleShaderCompiler();
    }
    const RenderQuality& quality = frame.quality;
    GLuint output = 0;
    if (offscreen) {
        Impl::EnsureTarget(g.offscreen, frame.width, frame.height);
        output = g.offscreen.fbo;
    } else {
        // A capture's target (a window's size and more) is not kept while the window draws.
        Impl::FreeTarget(g.offscreen);
    }
    GLuint target = output;
    int width = frame.width, height = frame.height;
    // May give a size smaller than the frame's. Everything is then drawn into g.scaled and
    // stretched at the end, while output keeps the full size.
    quality.DrawnSize(frame.width, frame.height, width, height);
    const bool scaled = width != frame.width || height != frame.height;
    if (scaled) {
        Impl::EnsureTarget(g.scaled, width, height);
        target = g.scaled.fbo;
    } else if (!offscreen) {
        // Freed only when the window itself draws at full size. An off-screen capture in between
        // leaves it, so a scaled window need not allocate it again on its next frame.
        Impl::FreeTarget(g.scaled);
    }
    // All instances, trails and particles go up at once, before any pass, because the batches of
    // every pass index into these same buffers.
    g.UploadStreams(frame);
    // Only the first passCount entries belong to this frame; the vector may be longer, as it is
    // reused.
    const bool anyShadow =
        std::any_of(frame.passes.begin(), frame.passes.begin() + static_cast<std::ptrdiff_t>(frame.passCount),
                    [](const CameraPass& p) { return p.light.shadows; });
    // A positive size in the quality wins over the settings. The result is held to 256 to 4096, so
    // 128 becomes 256 and 8192 becomes 4096.
    const int shadowSize = quality.shadowMapSize > 0 ? quality.shadowMapSize : settings.shadowMapSize;
    if (anyShadow) g.EnsureShadowMap(std::clamp(shadowSize, 256, 4096));
    clock.Charge(&PassTimes::build);

    // Bound here and not earlier, because making the targets and the shadow map binds their own
    // framebuffers.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    // Scissor and write masks limit glClear as well, so they are reset before it; a depth mask
    // left off would keep the old depths.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Always start from a known picture; cameras that clear nothing draw over black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    clock.Charge(&PassTimes::background);

    // Draws the passes on one side of the canvas, in their order in the frame. It runs twice,
    // first for cameras under the canvas and then for those over it.
    const auto drawPasses = [&](bool overCanvas) {
        for (std::size_t pi = 0; pi < frame.passCount; ++pi) {
            const CameraPass& pass = frame.passes[pi];
            if (pass.overCanvas != overCanvas) continue;
            // The passes share one shadow map, so each pass fills it right before its own meshes
            // read it. Filling them all in advance would leave just the last camera's shadows.
            if (pass.light.shadows && !pass.shadowBatches.empty()) {
                g.DrawShadowMap(pass);
                // The shadow pass changes both framebuffer and viewport, so the meshes would
                // otherwise be drawn into the shadow map.
                glBindFramebuffer(GL_FRAMEBUFFER, target);
                glViewport(0, 0, width, height);
                clock.Charge(&PassTimes::shadow);
            }
            g.ClearForCamera(pass);
            clock.Charge(&PassTimes::background);
            g.DrawMeshes(pass, quality, clock);
            if (!pass.dynamic.empty()) g.DrawDynamic(pass);
            // DrawMeshes ends with depth writes off for the transparent part. They must be on
            // again, or the next camera's clear would not touch the depth buffer.
            glDepthMask(GL_TRUE);
            glBindVertexArray(0);
            clock.Charge(&PassTimes::dynamic);
        }
    };
    drawPasses(false);
    if (!frame.canvasBatches.empty()) g.DrawCanvas(frame, width, height);
    clock.Charge(&PassTimes::canvas);
    drawPasses(true);
    if (scaled) {
        // Stretches the smaller picture over the full output, for example 1280 x 720 to 1920 x
        // 1080, colour only. The output is bound afterwards so that code after Draw finds the real
        // target.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, output);
        glBlitFramebuffer(0, 0, width, height, 0, 0, frame.width, frame.height, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, output);
        clock.Charge(&PassTimes::upscale);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glUseProgram(0);
    return g.draws;
}

// Replaces the streamed buffers' contents for this frame. Giving new storage with glBufferData,
// instead of writing into the old, lets the driver keep the previous data for draws still waiting.
void GlBackend::Impl::UploadStreams(const FrameData& frame) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.instances.size() * sizeof(InstanceData)),
                 frame.instances.empty() ? nullptr : frame.instances.data(), GL_STREAM_DRAW);
    // Binding the vertex array also brings in its element buffer, which is what the index upload
    // below writes to; no separate bind appears.
    glBindVertexArray(dynamicVao);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(frame.dynamicVertices.size() * sizeof(DynamicVertex)),
                 frame.dynamicVertices.empty() ? nullptr : frame.dynamicVertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.dynamicIndices.size() * 4),
                 frame.dynamicIndices.empty() ? nullptr : frame.dynamicIndices.data(), GL_STREAM_DRAW);
    glBindVertexArray(0);
}

// The failure flag matters because this is asked for each batch: without it, a program that does
// not link would be compiled again and again in every frame.
bool GlBackend::Impl::EnsureMeshProgram() {
    if (meshProgram.id || meshProgramFailed) return meshProgram.id != 0;
    if (!meshProgram.Link(header, "Renderer")) {
        meshProgramFailed = true;
        Log::Error("Renderer : the mesh program did not link; meshes in the full look are not drawn");
    }
    return meshProgram.id != 0;
}

bool GlBackend::Impl::EnsureBackgroundProgram() {
    if (backgroundProgram || backgroundProgramFailed) return backgroundProgram != 0;
    backgroundProgram = LinkShaderProgram(header, shader_sources::kBackgroundVert,
                                          shader_sources::kBackgroundFrag, "Renderer");
    backgroundProgramFailed = backgroundProgram == 0;
    if (backgroundProgramFailed)
        Log::Error("Renderer : the background program did not link; no gradient is drawn behind meshes");
    bgTop = glGetUniformLocation(backgroundProgram, "uTop");
    bgBottom = glGetUniformLocation(backgroundProgram, "uBottom");
    return backgroundProgram != 0;
}

bool GlBackend::Impl::EnsureDepthProgram() {
    if (depthProgram || depthProgramFailed) return depthProgram != 0;
    depthProgram =
        LinkShaderProgram(header, shader_sources::kDepthVert, shader_sources::kDepthFrag, "Renderer");
    depthProgramFailed = depthProgram == 0;
    if (depthProgramFailed) Log::Error("Renderer : the shadow program did not link; no shadows are drawn");
    depthLightViewProj = glGetUniformLocation(depthProgram, "uLightViewProj");
    return depthProgram != 0;
}

bool GlBackend::Impl::EnsureDynamicProgram() {
    if (dynamicProgram || dynamicProgramFailed) return dynamicProgram != 0;
    dynamicProgram =
        LinkShaderProgram(header, shader_sources::kDynamicVert, shader_sources::kDynamicFrag, "Renderer");
    dynamicProgramFailed = dynamicProgram == 0;
    if (dynamicProgramFailed)
        Log::Error("Renderer : the trail program did not link; trails and particles are not drawn");
    if (!dynamicProgram) return false;
    dynViewProj = glGetUniformLocation(dynamicProgram, "uViewProj");
    dynParticles = glGetUniformLocation(dynamicProgram, "uParticles");
    dynTextured = glGetUniformLocation(dynamicProgram, "uTextured");
    dynTexture = glGetUniformLocation(dynamicProgram, "uTexture");
    return true;
}

// Draws the casters' depths as seen from the light. It leaves the shadow framebuffer and viewport
// set, which Draw undoes, and its draws count towards the frame's total.
void GlBackend::Impl::DrawShadowMap(const CameraPass& pass) {
    if (!EnsureDepthProgram()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    // Depth writes go on before the clear, because a clear obeys the mask.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // Both sides of a surface cast, so a thin or open mesh has a shadow whichever way it faces the
    // light.
    glDisable(GL_CULL_FACE);
    // Pushes the stored depths slightly away from the light, more so on slopes. Without it a lit
    // surface would compare against its own rounded depth and show stripes of shadow.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depthProgram);
    glUniformMatrix4fv(depthLightViewProj, 1, GL_FALSE, glm::value_ptr(pass.light.lightViewProj));
    for (const MeshBatch& b : pass.shadowBatches) DrawBatch(b);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Prepares the target for one camera. Depth is cleared in all modes but Nothing, so a later
// camera's meshes draw over earlier ones whatever their distance; with Nothing they are tested
// against the depths already there.
void GlBackend::Impl::ClearForCamera(const CameraPass& pass) {
    switch (pass.clear) {
        case CameraClear::Color:
            glClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, pass.clearColor.a);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Gradient:  // the gradient itself goes in after the opaque meshes (DrawGradient)
        case CameraClear::DepthOnly:
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Nothing:
            break;
    }
}

void GlBackend::Impl::DrawGradient(const CameraPass& pass, const RenderQuality& quality) {
    // Blending an opaque quad over what is there keeps the quad, so the canvas's state draws it
    // alike; with nothing drawn before it, the depth test has nothing to keep.
    const bool asCanvas = pass.opaque.empty() && pass.top.a >= 1 && pass.bottom.a >= 1;
    // The test order matters: when the quality asks for the canvas, the background program is not
    // even linked. Otherwise the canvas serves as the replacement if that program fails. With
    // opaque meshes or a see-through colour it cannot stand in, and a failed program means no
    // gradient.
    if (asCanvas && (quality.gradientByCanvas || !EnsureBackgroundProgram())) {
        DrawGradientByCanvas(pass);
        return;
    }
    if (!EnsureBackgroundProgram()) return;
    // At the far plane behind the depth test: only the pixels no opaque mesh covered are shaded,
    // which on a board is a third of the screen, and the picture is the one a gradient drawn first
    // would give.
    glEnable(GL_DEPTH_TEST);
    // The triangle lies at depth 1, the same value as the cleared buffer, so a strict "less" would
    // reject every pixel of it. Depth is not written, and blending is off, so the gradient's own
    // alpha replaces what was there.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(backgroundProgram);
    glUniform4f(bgTop, pass.top.r, pass.top.g, pass.top.b, pass.top.a);
    glUniform4f(bgBottom, pass.bottom.r, pass.bottom.g, pass.bottom.b, pass.bottom.a);
    glBindVertexArray(emptyVao);
    // One triangle without vertex data: the shader places its three corners itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++draws;
}

void GlBackend::Impl::DrawGradientByCanvas(const CameraPass& pass) {
    UseCanvasState();
    // A canvas of 1 x 1 lets the corners below be written as 0 and 1. DrawCanvas sets both
    // uniforms again, so these values do not reach the real canvas.
    glUniform2f(canvasSize, 1, 1);
    glUniform2f(canvasPixelScale, 1, 1);
    // This replaces the picture on unit 0 without DrawMeshes knowing. That is harmless because
    // this path is taken only with no opaque batches, so its lastTexture is still unset and the
    // first transparent batch binds its own.
    glBindTexture(GL_TEXTURE_2D, canvasBlank);
    // As the background program draws it: the gradient's far end lies a screen above the top, so the
    // top row shows the colour halfway.
    const std::uint32_t bottom = PackColor(pass.bottom),
                        top = PackColor(Color::Lerp(pass.bottom, pass.top, 0.5f));
    // Half sizes large enough that no corner rounding or fill reaches in; untextured, never clipped.
    const glm::vec4 shape(1e6f, 1e6f, 0, 0);
    const CanvasVertex quad[4] = {{{0, 0}, {}, {}, bottom, shape, {}, {}},
                                  {{1, 0}, {}, {}, bottom, shape, {}, {}},
                                  {{1, 1}, {}, {}, top, shape, {}, {}},
                                  {{0, 1}, {}, {}, top, shape, {}, {}}};
    const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    // Borrows the canvas's buffers. DrawCanvas uploads its data anew each time, so nothing of it
    // is lost. The index upload relies on the element buffer this vertex array remembers.
    glBindVertexArray(canvasVao);
    glBindBuffer(GL_ARRAY_BUFFER, canvasVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, GlOffset(0));
    ++draws;
    glBindVertexArray(0);
}

// State for flat drawing in batch order. With the depth test off nothing is written to depth
// either, even though the mask is on. DrawMeshes sets up depth, culling and its program again
// after a gradient drawn this way.
void GlBackend::Impl::UseCanvasState() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    // Colour is mixed by source alpha, while alpha itself adds up as coverage: 0.5 over 0.5 gives
    // 0.5 + 0.5 x 0.5 = 0.75. Using the colour's factors for alpha would give 0.5 and make the
    // target more transparent than before.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(canvasProgram);
    glActiveTexture(GL_TEXTURE0);
}

// Picks the variant by shading, pattern and whether there is a picture; shading 1, pattern 2 with
// a picture is lightPrograms[1][2][1]. After one failure it returns nullptr for all batches,
// including variants already linked, so the two looks are not mixed from then on.
MeshProgram* GlBackend::Impl::LightProgram(const MeshBatch& b) {
    if (lightProgramsFailed) return nullptr;
    const int shading = std::clamp(static_cast<int>(b.shading), 0, kShadings - 1);
    const int pattern = std::clamp(static_cast<int>(b.pattern), 0, kPatterns - 1);
    const int textured = b.texture > 0 ? 1 : 0;
    MeshProgram& p = lightPrograms[shading][pattern][textured];
    if (!p.id) {
        std::string defines = "#define LIGHT_LOOK 1\n#define SHADING " + std::to_string(shading) +
                              "\n#define PATTERN " + std::to_string(pattern) + "\n";
        defines += "#define TEXTURED " + std::to_string(textured) + "\n";
        if (shading == static_cast<int>(Shading::Lit) || shading == static_cast<int>(Shading::Glass))
            defines += "#define LIGHT_PER_VERTEX 1\n";
        if (!p.Link(header + defines, "Renderer")) {
            lightProgramsFailed = true;
            Log::Error("Renderer : a light look's program did not link; the full look is drawn");
            return nullptr;
        }
    }
    return &p;
}

// Makes the program current and sends what stays the same for a whole pass. Values live in the
// program object, so once per pass and program is enough. Shading is not among them: the full
// look's program gets it per batch.
void GlBackend::Impl::SetMeshUniforms(const MeshProgram& p, const CameraPass& pass, bool lightLook) {
    const LightSetup& light = pass.light;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(pass.viewProjection));
    glUniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, glm::value_ptr(light.lightViewProj));
    glUniform1f(p.normalOffset, 0.02f);
    glUniform3fv(p.cameraPos, 1, glm::value_ptr(pass.position));
    // Both entries are sent whatever the count; lightCount tells the shader how many to use. The
    // arrays are packed vec3s, so the first one's address covers both.
    glUniform3fv(p.lightDir, 2, glm::value_ptr(light.direction[0]));
    glUniform3fv(p.lightColor, 2, glm::value_ptr(light.color[0]));
    glUniform1i(p.lightCount, light.count);
    glUniform3fv(p.ambient, 1, glm::value_ptr(light.ambient));
    glUniform3f(p.envTop, pass.top.r, pass.top.g, pass.top.b);
    glUniform3f(p.envBottom, pass.bottom.r, pass.bottom.g, pass.bottom.b);
    // The same condition by which Draw fills the shadow map and DrawMeshes binds it. If they
    // differed, the shader could read another pass's map or none.
    const bool shadowOn = light.shadows && !pass.shadowBatches.empty();
    glUniform1i(p.hasShadow, shadowOn ? 1 : 0);
    glUniform1f(p.shadowStrength, light.shadowStrength);
    glUniform1i(p.lightLook, lightLook ? 1 : 0);
    // With a 1024 map a texel is 1/1024. The lower limit of 1 avoids dividing by zero when no
    // shadow map has been made.
    glUniform2f(p.shadowTexel, 1.0f / static_cast<float>(std::max(1, shadowSize)),
                1.0f / static_cast<float>(std::max(1, shadowSize)));
    glUniform1i(p.texture, 0);
    glUniform1i(p.shadowMap, 1);
}

// Draws a pass's meshes in three steps: opaque, gradient, transparent. It ends with blending and
// the depth test on and depth writes off, which DrawDynamic builds on. Programs and textures are
// switched only when a batch needs another.
void GlBackend::Impl::DrawMeshes(const CameraPass& pass, const RenderQuality& quality, PassClock& clock) {
    const bool lightLook = quality.lightLook;
    const std::uint64_t passId = ++meshPasses;
    const bool shadowOn = pass.light.shadows && !pass.shadowBatches.empty();
    // The shadow map sits on unit 1. Unit 0 is made active again right after, because the texture
    // binds and uploads that follow act on the active unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowOn ? shadowMap : 0);
    glActiveTexture(GL_TEXTURE0);
    // A sampler object overrides the texture's own filter on its unit, so the same shadow map is
    // read unfiltered here without altering the texture.
    if (lightLook) glBindSampler(1, NearestShadowSampler());

    glEnable(GL_DEPTH_TEST);
    // Strictly nearer: of two surfaces at one depth (the board's overlapping panels) the second is
    // not shaded again.
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    const MeshProgram* current = nullptr;
    // -1 matches no shading, so the first batch sends its own. lastShading describes the full
    // look's program alone and stays true while a light program is in use.
    int lastShading = -1, lastTexture = -1;
    // False when the batch has no program to draw with.
    auto setLook = [&](const MeshBatch& b) {
        // Tries the light look first and falls back to the full look's program. The first use in a
        // pass sends all uniforms and also makes the program current; later uses just switch to it
        // if another was used in between.
        MeshProgram* light = lightLook ? LightProgram(b) : nullptr;
        if (light) {
            if (light->uniformsFor != passId) {
                SetMeshUniforms(*light, pass, true);
                light->uniformsFor = passId;
            } else if (light != current) {
                glUseProgram(light->id);
            }
            current = light;
        } else {
            if (!EnsureMeshProgram()) return false;
            if (meshProgram.uniformsFor != passId) {
                SetMeshUniforms(meshProgram, pass, lightLook);
                meshProgram.uniformsFor = passId;
                lastShading = -1;
            } else if (current != &meshProgram) {
                glUseProgram(meshProgram.id);
            }
            current = &meshProgram;
            const int shading = static_cast<int>(b.shading);
            if (shading != lastShading) glUniform1i(meshProgram.shading, shading);
            lastShading = shading;
        }
        // Texture bindings belong to the unit and not to the program, so this comparison holds
        // across program switches.
        if (b.texture != lastTexture) {
            glBindTexture(GL_TEXTURE_2D, MaterialTexture(b.texture));
            lastTexture = b.texture;
        }
        return true;
    };
    for (const MeshBatch& b : pass.opaque)
        if (setLook(b)) DrawBatch(b);
    clock.Charge(&PassTimes::opaque);
    if (pass.clear == CameraClear::Gradient) {
        DrawGradient(pass, quality);
        clock.Charge(&PassTimes::background);
        // DrawGradient may have turned off the depth test and culling and switched programs. The
        // program is put back because setLook trusts current and would skip the switch.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        if (current) glUseProgram(current->id);
    }

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_LEQUAL);
    // Transparent surfaces are tested against the opaque depths but leave none of their own, so
    // one behind another is not cut out. The picture then depends on the back-to-front order of
    // the list.
    glDepthMask(GL_FALSE);
    for (const MeshBatch& b : pass.transparent) {
        if (!setLook(b)) continue;
        // Glass is drawn twice unless the quality asks for one pass: back faces, then front faces,
        // which counts as two draws. Culling is back to GL_BACK before the second, as the next
        // batch expects.
        if (b.shading == Shading::Glass && !quality.oneGlassPass) {
            // Inside walls first, then the near side over them.
            glCullFace(GL_FRONT);
            DrawBatch(b);
            glCullFace(GL_BACK);
        }
        DrawBatch(b);
    }
    // A bound sampler stays on its unit across programs and passes, so it is removed here to let
    // textures on unit 1 use their own filtering again.
    if (lightLook) glBindSampler(1, 0);
    clock.Charge(&PassTimes::transparent);
}

// Made once and reused. It repeats the shadow map's comparison settings because a sampler replaces
// all of the texture's sampling state; without them shadow lookups would have undefined results.
GLuint GlBackend::Impl::NearestShadowSampler() {
    if (nearestShadowSampler) return nearestShadowSampler;
    glGenSamplers(1, &nearestShadowSampler);
    glSamplerParameteri(nearestShadowSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(nearestShadowSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(nearestShadowSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(nearestShadowSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(nearestShadowSampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glSamplerParameteri(nearestShadowSampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    return nearestShadowSampler;
}

// Draws trails and particles in the order planned. It relies on what DrawMeshes left: blending on,
// depth test on, depth writes off and unit 0 active. Culling is turned off so that ribbons and
// sprites show from both sides.
void GlBackend::Impl::DrawDynamic(const CameraPass& pass) {
    if (!EnsureDynamicProgram()) return;
    glDisable(GL_CULL_FACE);
    glUseProgram(dynamicProgram);
    glUniformMatrix4fv(dynViewProj, 1, GL_FALSE, glm::value_ptr(pass.viewProjection));
    glUniform1i(dynTexture, 0);
    glBindVertexArray(dynamicVao);
    for (const DynamicBatch& b : pass.dynamic) {
        // Additive batches add colour scaled by alpha and leave the target's alpha alone: 0.8 at
        // alpha 0.5 over 0.4 gives 0.8. Set for each batch, as the two kinds may alternate.
        if (b.additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUniform1i(dynParticles, b.particles ? 1 : 0);
        glUniform1i(dynTextured, b.texture > 0 ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, MaterialTexture(b.texture));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       GlOffset(static_cast<std::size_t>(b.firstIndex) * 4));
        ++draws;
    }
}

// Draws the canvas batches in list order, which alone decides what lies on top. It uploads its own
// vertices and indices, replacing whatever a canvas-drawn gradient left in the buffers.
void GlBackend::Impl::DrawCanvas(const FrameData& frame, int width, int height) {
    UseCanvasState();
    glUniform2f(canvasSize, frame.canvasSize.x, frame.canvasSize.y);
    // Drawn pixels per canvas pixel: a 1920-wide canvas in a 960-wide target gives 0.5. Positions
    // stay in canvas units, so the layout is the same at any drawn size. The lower limit of 1
    // avoids dividing by zero.
    glUniform2f(canvasPixelScale, static_cast<float>(width) / std::max(1.0f, frame.canvasSize.x),
                static_cast<float>(height) / std::max(1.0f, frame.canvasSize.y));
    glUniform1i(canvasTexture, 0);
    glBindVertexArray(canvasVao);
    glBindBuffer(GL_ARRAY_BUFFER, canvasVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.canvasVertices.size() * sizeof(CanvasVertex)),
                 frame.canvasVertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.canvasIndices.size() * 4),
                 frame.canvasIndices.data(), GL_STREAM_DRAW);
    for (const CanvasBatch& b : frame.canvasBatches) {
        glActiveTexture(GL_TEXTURE0);
        // May upload the picture on the spot, which binds it to the active unit; unit 0 is chosen
        // first for that reason.
        glBindTexture(GL_TEXTURE_2D, CanvasTextureFor(b.texture, frame));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       GlOffset(static_cast<std::size_t>(b.firstIndex) * 4));
        ++draws;
    }
    glBindVertexArray(0);
}

// Copies the last off-screen picture, with its top row first. It gives nullopt unless a Draw made
// off-screen at exactly this size is still held; a Draw into the window in between frees it.
std::optional<RgbaImage> GlBackend::ReadOffscreen(int width, int height) {
    Impl& g = *_impl;
    if (!g.ready || !g.offscreen.fbo || width != g.offscreen.width || height != g.offscreen.height)
        return std::nullopt;
    glBindFramebuffer(GL_FRAMEBUFFER, g.offscreen.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    RgbaImage img;
    img.width = width;
    img.height = height;
    img.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    g.pixelScratch.resize(img.rgba.size());
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, g.pixelScratch.data());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // GL returns the bottom row first, so image row 0 comes from the last row read: with 4 rows,
    // row 0 takes row 3.
    for (int y = 0; y < height; ++y)
        std::copy_n(&g.pixelScratch[static_cast<std::size_t>(height - 1 - y) * row], row,
                    &img.rgba[static_cast<std::size_t>(y) * row]);
    return img;
}

}  // namespace mw
