#pragma once
// Internal to the renderer: the CPU half of a frame. FrameBuilder turns the scene (cameras, mesh
// renderers, lights, trails, particles) and the canvas list into flat arrays and a list of planned
// draws; the GL half (gl_backend) uploads and draws them as they are. No GL here, so the same
// plan serves tests and benchmarks headless. Buffers are reused from frame to frame.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/color.h"
#include "platform/render/render_enums.h"
#include "platform/render/render_quality.h"

namespace mw {

class Engine;
class Camera;
class Mesh;
class MeshRenderer;
struct CanvasDrawList;
struct CanvasTexture;
struct RenderSettings;

struct InstanceData {
    glm::vec4 model[4];
    glm::vec4 color;
    glm::vec4 emission;  // rgb, receives shadows (1/0)
    glm::vec4 params;    // smoothness, rim, reflectivity, SurfacePattern
};

struct MeshBatch {
    std::shared_ptr<const Mesh> mesh;
    std::uint32_t subMesh = 0;
    Shading shading = Shading::Lit;
    SurfacePattern pattern = SurfacePattern::None;  // every instance's (none in shadow batches)
    int texture = 0;                                // Material::TextureKey
    bool transparent = false;
    std::uint32_t firstInstance = 0;
    std::uint32_t instanceCount = 0;
};

struct DynamicVertex {
    glm::vec3 position;
    glm::vec2 uv;
    std::uint32_t color;  // RGBA8
};

struct DynamicBatch {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    int texture = 0;
    bool additive = false;
    bool particles = false;  // soft disc sprites; trails otherwise
};

struct LightSetup {
    glm::vec3 direction[2]{};  // direction the light travels
    glm::vec3 color[2]{};
    int count = 0;
    glm::vec3 ambient{0};
    bool shadows = false;
    float shadowStrength = 0;
    glm::mat4 lightViewProj{1};
};

struct CameraPass {
    Camera* camera = nullptr;
    glm::mat4 view{1}, projection{1}, viewProjection{1};
    glm::vec3 position{0}, right{1, 0, 0}, up{0, 1, 0};
    CameraClear clear = CameraClear::Color;
    bool overCanvas = false;  // drawn after the canvas
    Color clearColor, top, bottom;
    LightSetup light;
    std::vector<MeshBatch> shadowBatches;
    std::vector<MeshBatch> opaque;
    std::vector<MeshBatch> transparent;  // back to front
    std::vector<DynamicBatch> dynamic;   // trails then particles
    void Reset();
};

struct CanvasVertex {
    glm::vec2 position;  // screen pixels
    glm::vec2 uv;
    glm::vec2 local;  // pixels from the quad's centre, unrotated
    std::uint32_t color;
    glm::vec4 shape;  // half width, half height, corner radius, textured (0/1)
    glm::vec4 fill;   // mode, amount, from end, alpha-only texture (0/1)
    glm::vec4 clip;
};

struct CanvasBatch {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    const CanvasTexture* texture = nullptr;
};

struct FrameData {
    int width = 0, height = 0;
    RenderQuality quality;
    glm::vec2 canvasSize{0};  // the screen size the canvas was laid out for
    std::vector<CameraPass> passes;
    std::size_t passCount = 0;
    std::vector<InstanceData> instances;
    std::vector<DynamicVertex> dynamicVertices;
    std::vector<std::uint32_t> dynamicIndices;
    std::vector<CanvasVertex> canvasVertices;
    std::vector<std::uint32_t> canvasIndices;
    std::vector<CanvasBatch> canvasBatches;
    // Keeps the canvas textures alive until drawn.
    std::vector<std::shared_ptr<const CanvasTexture>> canvasTextures;
    int plannedDraws = 0;
    int instanceCount = 0;
    int trailVertices = 0;
    int particleCount = 0;
    int canvasQuads = 0;
    int meshBatches = 0;
    long triangles = 0;
    long shadowTriangles = 0;
};

struct FrameRequest {
    int width = 0, height = 0;
    Camera* onlyCamera = nullptr;  // nullptr: every enabled camera
    std::optional<Color> clearColor;
    std::optional<std::uint32_t> cullingMask;
    const CanvasDrawList* canvas = nullptr;
    RenderQuality quality;
};

class FrameBuilder {
  public:
    void Build(Engine& engine, const RenderSettings& settings, const FrameRequest& request, FrameData& out);

  private:
    struct Item {
        std::uint64_t key;
        float depth;
        std::uint32_t instance;  // into _itemInstances
        const MeshRenderer* renderer;
        std::shared_ptr<const Mesh> mesh;
        std::shared_ptr<const Mesh> shadowMesh;  // what casts its shadow (the same, or lighter)
        std::uint32_t subMesh;
        Shading shading;
        SurfacePattern pattern;
        int texture;
        bool transparent;
        bool castShadows;
    };
    // One camera's pass, in the order its parts are drawn.
    void BuildPass(Engine& engine, const RenderSettings& settings, const FrameRequest& request,
                   Camera& camera, CameraPass& pass, FrameData& out);
    void SetUpCamera(const FrameRequest& request, Camera& camera, CameraPass& pass);
    void GatherLights(Engine& engine, const RenderSettings& settings, LightSetup& light);
    // Fills _items with the visible (and shadow-casting) submeshes; the bounds take in every mesh
    // renderer on a visible layer, so the shadow map covers the whole board.
    void GatherMeshes(Engine& engine, const CameraPass& pass, std::uint32_t mask, bool lighterMeshes,
                      glm::vec3& boundsMin, glm::vec3& boundsMax);
    void PlanOpaque(CameraPass& pass, FrameData& out);
    void PlanTransparent(CameraPass& pass, FrameData& out);
    void PlanShadows(CameraPass& pass, const glm::vec3& boundsMin, const glm::vec3& boundsMax,
                     FrameData& out);
    void BuildTrails(Engine& engine, CameraPass& pass, std::uint32_t mask, FrameData& out);
    void BuildParticles(Engine& engine, CameraPass& pass, std::uint32_t mask, FrameData& out);
    void CountDraws(const CameraPass& pass, FrameData& out);
    void EmitBatches(std::vector<std::pair<std::uint64_t, std::uint32_t>>& order, bool shadowKeys,
                     std::vector<MeshBatch>& batches, FrameData& out);
    void BuildCanvas(const CanvasDrawList& list, FrameData& out);

    std::vector<Item> _items;
    std::vector<InstanceData> _itemInstances;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> _order;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> _sorted;
    struct Group {
        float depth;
        std::uint32_t begin, end;
    };
    std::vector<Group> _groups;
    std::vector<Camera*> _cameras;
    struct SystemRef {
        std::uint64_t key;
        class ParticleSystem* system;
    };
    std::vector<SystemRef> _systems;
};

std::uint32_t PackColor(const Color& c);

}  // namespace mw
