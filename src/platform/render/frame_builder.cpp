/*
 * Turns the scene into flat lists of instances, vertices, indices and batches that can be drawn
 * without looking at the scene again. Build clears the frame data, picks and sorts the cameras,
 * fills one pass per camera, then adds the canvas. Within a pass, lights come first, because they
 * decide whether off-screen shadow casters are gathered; the gathered items are then sorted by key
 * into batches. Passes append to shared streams in the frame data, and batches refer to them by
 * start and count. The builder's own lists are scratch space, overwritten as each pass is planned.
 */
#include "platform/render/frame_builder.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/canvas_draw_list.h"

namespace mw {
namespace {

std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Six planes facing inwards, taken from the rows of a view-projection matrix: a point is inside
// when -w <= x <= w, and likewise for y and z. glm indexes by column first, so a row has to be
// collected across the columns.
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        const glm::vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]};
        const glm::vec4 r1{m[0][1], m[1][1], m[2][1], m[3][1]};
        const glm::vec4 r2{m[0][2], m[1][2], m[2][2], m[3][2]};
        const glm::vec4 r3{m[0][3], m[1][3], m[2][3], m[3][3]};
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
        // Unit normals make the plane equation a distance in world units, which Sees needs to
        // compare it with a radius.
        for (auto& p : planes) p /= glm::length(glm::vec3(p));
    }
    // Rejects a sphere that lies wholly behind one plane: with radius 2, a centre 3 behind is out
    // and one 1 behind stays. Near the frustum's corners a sphere outside can still pass, which
    // costs a draw but never drops something visible.
    bool Sees(const glm::vec3& c, float r) const {
        for (const auto& p : planes)
            if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

// The range test comes first because shifting a 32-bit value by 32 or more, or by a negative
// count, is undefined.
bool VisibleLayer(std::uint32_t mask, int layer) {
    return layer >= 0 && layer < 32 && (mask & (1u << static_cast<unsigned>(layer))) != 0;
}

// Trails and particles append to the frame's one dynamic stream; consecutive batches of one look
// merge into a single draw.
void BeginDynamicBatch(CameraPass& pass, FrameData& out, int texture, bool additive, bool particles) {
    // A new batch starts at the current end of the index stream. When the last batch has the same
    // look nothing is added, and EndDynamicBatch stretches that batch over the new indices. This
    // works because a pass appends its dynamic indices without a gap.
    const auto first = static_cast<std::uint32_t>(out.dynamicIndices.size());
    if (!pass.dynamic.empty()) {
        DynamicBatch& last = pass.dynamic.back();
        if (last.texture == texture && last.additive == additive && last.particles == particles) return;
    }
    pass.dynamic.push_back({first, 0, texture, additive, particles});
}

void EndDynamicBatch(CameraPass& pass, FrameData& out) {
    if (pass.dynamic.empty()) return;
    DynamicBatch& b = pass.dynamic.back();
    // Counted from the batch's own start, so merged additions are included: start 12 with 48
    // indices in the stream gives 36. A batch that received nothing is dropped so that it doesn't
    // become an empty draw.
    b.indexCount = static_cast<std::uint32_t>(out.dynamicIndices.size()) - b.firstIndex;
    if (b.indexCount == 0) pass.dynamic.pop_back();
}

}  // namespace

// Red sits in the lowest byte and alpha in the highest, so opaque red is 0xFF0000FF. On a
// little-endian machine the bytes lie in memory as r, g, b, a.
std::uint32_t PackColor(const Color& c) {
    return static_cast<std::uint32_t>(ToByte(c.r)) | (static_cast<std::uint32_t>(ToByte(c.g)) << 8) |
           (static_cast<std::uint32_t>(ToByte(c.b)) << 16) | (static_cast<std::uint32_t>(ToByte(c.a)) << 24);
}

// Clearing keeps the vectors' storage for the next frame. The light must start afresh because
// GatherLights adds to its ambient colour and its count.
void CameraPass::Reset() {
    camera = nullptr;
    shadowBatches.clear();
    opaque.clear();
    transparent.clear();
    dynamic.clear();
    light = LightSetup{};
}

// The frame data is reused between calls, so the shared streams and counters are emptied before
// any pass adds to them.
void FrameBuilder::Build(Engine& engine, const RenderSettings& settings, const FrameRequest& request,
                         FrameData& out) {
    out.width = request.width > 0 ? request.width : Screen::Width();
    out.height = request.height > 0 ? request.height : Screen::Height();
    out.quality = request.quality;
    // Stays the screen's size even when the picture has another one, so canvas coordinates keep
    // their meaning in a capture.
    out.canvasSize = {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    out.instances.clear();
    out.dynamicVertices.clear();
    out.dynamicIndices.clear();
    out.canvasVertices.clear();
    out.canvasIndices.clear();
    out.canvasBatches.clear();
    out.canvasTextures.clear();
    out.plannedDraws = 0;
    out.instanceCount = 0;
    out.trailVertices = 0;
    out.particleCount = 0;
    out.canvasQuads = 0;
    out.meshBatches = 0;
    out.triangles = 0;
    out.shadowTriangles = 0;

    _cameras.clear();
    // A camera asked for by name of the request is used as it is, without the enabled test the
    // others go through.
    if (request.onlyCamera) {
        _cameras.push_back(request.onlyCamera);
    } else {
        engine.ForEachOf<Camera>([&](Camera& c) {
            if (c.IsActiveAndEnabled()) _cameras.push_back(&c);
        });
        // Stable, so cameras of equal Depth keep the order in which the engine visited them.
        std::stable_sort(_cameras.begin(), _cameras.end(),
                         [](Camera* a, Camera* b) { return a->Depth < b->Depth; });
    }
    // Grows but never shrinks, which keeps the storage of passes not needed this frame. passCount,
    // not the vector's size, tells how many are current.
    if (out.passes.size() < _cameras.size()) out.passes.resize(_cameras.size());
    out.passCount = _cameras.size();
    for (std::size_t i = 0; i < _cameras.size(); ++i) {
        Camera& cam = *_cameras[i];
        // Aspect and pixel math follow the target while it is built.
        const bool ownSize = out.width != Screen::Width() || out.height != Screen::Height();
        // Must come before BuildPass, which reads the projection. It is cleared right after, so
        // that later calls on the camera follow the screen again.
        if (ownSize) cam.SetTargetSize(out.width, out.height);
        BuildPass(engine, settings, request, cam, out.passes[i], out);
        if (ownSize) cam.SetTargetSize(0, 0);
    }
    if (request.canvas) BuildCanvas(*request.canvas, out);
    // Counts the entries in the stream, not the objects: a mesh that is drawn and also casts a
    // shadow is in it twice.
    out.instanceCount = static_cast<int>(out.instances.size());
}

void FrameBuilder::BuildPass(Engine& engine, const RenderSettings& settings, const FrameRequest& request,
                             Camera& camera, CameraPass& pass, FrameData& out) {
    // The steps depend on their order. The camera gives the frustum, the lights decide whether
    // casters outside it are kept, and the Plan steps read the items gathered from both.
    // CountDraws comes last because PlanShadows may still switch shadows off.
    SetUpCamera(request, camera, pass);
    const std::uint32_t mask = request.cullingMask ? *request.cullingMask : camera.CullingMask;
    GatherLights(engine, settings, pass.light);
    // Starts inside out, so the first mesh sets both corners. If no mesh is found, min stays above
    // max, which PlanShadows tests for.
    glm::vec3 boundsMin(1e30f), boundsMax(-1e30f);
    GatherMeshes(engine, pass, mask, request.quality.lighterMeshes, boundsMin, boundsMax);
    PlanOpaque(pass, out);
    PlanTransparent(pass, out);
    if (pass.light.shadows) PlanShadows(pass, boundsMin, boundsMax, out);
    // Trails and particles share one vertex stream.
    BuildTrails(engine, pass, mask, out);
    BuildParticles(engine, pass, mask, out);
    CountDraws(pass, out);
}

void FrameBuilder::SetUpCamera(const FrameRequest& request, Camera& camera, CameraPass& pass) {
    // Needed before anything is filled in, since the pass still holds an earlier frame's batches
    // and light.
    pass.Reset();
    pass.camera = &camera;
    pass.view = camera.ViewMatrix();
    pass.projection = camera.ProjectionMatrix();
    pass.viewProjection = pass.projection * pass.view;
    const Transform& ct = camera.GetTransform();
    pass.position = ct.Position();
    pass.right = ct.Right();
    pass.up = ct.Up();
    // A requested colour overrides the camera's clear mode, even one that would not clear colour.
    pass.clear = request.clearColor ? CameraClear::Color : camera.ClearMode;
    // A camera rendered alone (a capture) has no canvas to go over.
    pass.overCanvas = camera.DrawOverCanvas && !request.onlyCamera;
    pass.clearColor = request.clearColor ? *request.clearColor : camera.BackgroundColor;
    // Looks at the camera's own mode, not the pass's, so a gradient camera keeps its top and
    // bottom colours when the clear colour is overridden.
    if (camera.ClearMode == CameraClear::Gradient) {
        pass.top = camera.BackgroundTop;
        pass.bottom = camera.BackgroundBottom;
    } else {
        pass.top = pass.bottom = camera.BackgroundColor;
    }
}

// Ambient lights add up. Any other type fills one of two directional slots in visiting order, and
// further ones are left out.
void FrameBuilder::GatherLights(Engine& engine, const RenderSettings& settings, LightSetup& light) {
    bool anyLight = false, anyAmbient = false;
    engine.ForEachOf<Light>([&](Light& l) {
        if (!l.IsActiveAndEnabled()) return;
        anyLight = true;
        // Intensity is multiplied in here, so a colour of 0.5 at intensity 2 arrives as 1.0.
        const glm::vec3 c = glm::vec3(l.LightColor.r, l.LightColor.g, l.LightColor.b) * l.Intensity;
        if (l.Type == LightType::Ambient) {
            light.ambient += c;
            anyAmbient = true;
        } else if (light.count < 2) {
            // The first directional light alone decides about shadows, matching PlanShadows, which
            // projects along direction[0].
            if (light.count == 0) {
                light.shadows = l.Shadows && settings.shadows;
                light.shadowStrength = l.ShadowStrength;
            }
            light.direction[light.count] = glm::normalize(l.GetTransform().Forward());
            light.color[light.count] = c;
            ++light.count;
        }
    });
    // A scene without an enabled light gets a default one. A single ambient light is enough to
    // prevent this, and the scene then has no directional light.
    if (!anyLight) {
        light.direction[0] = glm::normalize(glm::vec3(0.35f, -0.75f, 0.55f));
        light.color[0] = glm::vec3(0.85f);
        light.count = 1;
        light.shadows = settings.shadows;
        light.shadowStrength = 0.35f;
    }
    if (!anyAmbient)
        light.ambient =
            glm::vec3(settings.defaultAmbient.r, settings.defaultAmbient.g, settings.defaultAmbient.b);
}

// Makes one item per submesh of each renderer that is in view or may cast a shadow into it.
// Instance data goes to a parallel list, to be copied into the frame's stream once the order is
// known.
void FrameBuilder::GatherMeshes(Engine& engine, const CameraPass& pass, std::uint32_t mask,
                                bool lighterMeshes, glm::vec3& boundsMin, glm::vec3& boundsMax) {
    _items.clear();
    _itemInstances.clear();
    const Frustum frustum(pass.viewProjection);
    const bool shadows = pass.light.shadows;
    const glm::vec3 forward = pass.camera->GetTransform().Forward();
    engine.ForEachOf<MeshRenderer>([&](MeshRenderer& r) {
        if (!r.IsActiveAndEnabled() || !VisibleLayer(mask, r.Owner().Layer())) return;
        std::shared_ptr<const Mesh> mesh = r.DrawnMesh();
        if (!mesh || mesh->indices.empty()) return;
        // With lighter meshes on, the drawn mesh goes one step down, and the shadow mesh one step
        // further when that step exists. The submesh counts must match there, because an item uses
        // the same submesh number for both meshes.
        if (lighterMeshes && mesh->lighter) mesh = mesh->lighter;
        const std::shared_ptr<const Mesh>& shadowMesh =
            lighterMeshes && mesh->lighter && mesh->lighter->SubMeshCount() == mesh->SubMeshCount()
                ? mesh->lighter
                : mesh;
        glm::vec3 centre;
        float radius;
        r.WorldBounds(centre, radius);
        // Grown before the view test, so the box covers meshes outside the view and those that
        // cast no shadow, and the shadow projection covers what receives shadows too.
        boundsMin = glm::min(boundsMin, centre - glm::vec3(radius));
        boundsMax = glm::max(boundsMax, centre + glm::vec3(radius));
        const bool inView = frustum.Sees(centre, radius);
        // An object outside the view can still throw its shadow into it, so it is kept when
        // shadows are on and it casts them.
        if (!inView && !(shadows && r.CastShadows)) return;
        const glm::mat4& m = r.GetTransform().LocalToWorld();
        const auto& materials = r.Materials();
        // Measured along the view axis to the centre of the bounds, and shared by all submeshes of
        // the renderer.
        const float depth = glm::dot(centre - pass.position, forward);
        for (std::size_t s = 0; s < mesh->SubMeshCount(); ++s) {
            const Material* mat = nullptr;
            // Submeshes beyond the material list reuse the last entry: three submeshes with two
            // materials use 0, 1, 1. An empty list or a null entry falls back to the default
            // material.
            if (!materials.empty()) mat = materials[std::min(s, materials.size() - 1)].get();
            if (!mat) mat = Material::Default().get();
            InstanceData inst;
            for (int c = 0; c < 4; ++c) inst.model[c] = m[c];
            inst.color = mat->BaseColor.ToVec4();
            // The fourth component is free in an emission colour, so it carries the
            // receive-shadows flag.
            inst.emission =
                glm::vec4(mat->Emission.r, mat->Emission.g, mat->Emission.b, r.ReceiveShadows ? 1.0f : 0.0f);
            inst.params =
                glm::vec4(mat->Smoothness, mat->Rim, mat->Reflectivity, static_cast<float>(mat->Pattern));
            // The key packs what a batch must have in common: transparency in bit 0, shading from
            // bit 1, pattern from bit 4, texture in 12 bits from 6, submesh in 8 bits from 18 and
            // the mesh id above. Mesh 3, submesh 1, texture 2, pattern 1, shading 1, opaque gives
            // 201588882. The mesh is highest, so sorting puts equal meshes side by side.
            Item item;
            item.transparent = mat->IsTransparent();
            item.shading = mat->Look;
            item.pattern = mat->Pattern;
            item.texture = mat->TextureKey();
            item.subMesh = static_cast<std::uint32_t>(s);
            // A batch holds one pattern, so that a software GL can draw it with a program made for it.
            item.key = (mesh->Id() << 26) | (static_cast<std::uint64_t>(s & 0xFF) << 18) |
                       (static_cast<std::uint64_t>(item.texture & 0xFFF) << 6) |
                       (static_cast<std::uint64_t>(item.pattern) << 4) |
                       (static_cast<std::uint64_t>(item.shading) << 1) | (item.transparent ? 1u : 0u);
            item.depth = inView ? depth : -1e30f;
            item.instance = static_cast<std::uint32_t>(_itemInstances.size());
            item.renderer = &r;
            item.mesh = mesh;
            item.shadowMesh = shadowMesh;
            // Transparent items are left out of the shadow map.
            item.castShadows = r.CastShadows && !item.transparent;
            _itemInstances.push_back(inst);
            // Off-screen items only cast shadows.
            if (!inView) item.key |= 1ull << 63;
            // The top bit of the key marks off-screen items, and PlanOpaque and PlanTransparent
            // skip those; PlanShadows goes by castShadows instead.
            _items.push_back(std::move(item));
        }
    });
}

void FrameBuilder::PlanOpaque(CameraPass& pass, FrameData& out) {
    // By key, so equal meshes and looks share one instanced draw; the draws nearest first, so that
    // what lies behind (the board under every piece) fails the depth test instead of being shaded
    // and then covered. A CPU rasteriser pays for every pixel it shades.
    _order.clear();
    for (std::uint32_t i = 0; i < _items.size(); ++i)
        if (!_items[i].transparent && !(_items[i].key >> 63)) _order.push_back({_items[i].key, i});
    // The key brings equal looks together, and depth orders the instances inside one draw nearest
    // first.
    std::sort(_order.begin(), _order.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return _items[a.second].depth < _items[b.second].depth;
    });
    _groups.clear();
    // Each round takes the run of equal keys from i up to j and notes its nearest depth.
    for (std::size_t i = 0; i < _order.size();) {
        std::size_t j = i;
        float nearest = 1e30f;
        while (j < _order.size() && _order[j].first == _order[i].first)
            nearest = std::min(nearest, _items[_order[j++].second].depth);
        _groups.push_back({nearest, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)});
        i = j;
    }
    // With key A at depths 4 and 9 and key B at 2, B is drawn first, then A with 4 before 9.
    std::stable_sort(_groups.begin(), _groups.end(),
                     [](const Group& a, const Group& b) { return a.depth < b.depth; });
    _sorted.clear();
    // Whole runs are copied, so a key stays in one piece and EmitBatches opens one batch for it.
    for (const Group& g : _groups)
        _sorted.insert(_sorted.end(), _order.begin() + g.begin, _order.begin() + g.end);
    EmitBatches(_sorted, false, pass.opaque, out);
}

void FrameBuilder::PlanTransparent(CameraPass& pass, FrameData& out) {
    // One draw per key, far to near inside it, and the keys ordered by their mean depth. Sorting
    // every item alone would split the draws wherever two glass shapes alternate in depth; on a flat
    // board the groups barely overlap, so the cheaper order looks the same.
    _order.clear();
    for (std::uint32_t i = 0; i < _items.size(); ++i)
        if (_items[i].transparent && !(_items[i].key >> 63)) _order.push_back({_items[i].key, i});
    // The opposite of PlanOpaque: inside a key the farthest comes first, because blending needs
    // what lies behind to be there already.
    std::sort(_order.begin(), _order.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return _items[a.second].depth > _items[b.second].depth;
    });
    _groups.clear();
    for (std::size_t i = 0; i < _order.size();) {
        std::size_t j = i;
        float sum = 0;
        while (j < _order.size() && _order[j].first == _order[i].first)
            sum += _items[_order[j++].second].depth;
        // The run is never empty, since i itself matches, so the division is by at least 1.
        _groups.push_back(
            {sum / static_cast<float>(j - i), static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)});
        i = j;
    }
    // Farthest mean first: a key with depths 10 and 6 has mean 8, so a single item at 9 of another
    // key is drawn before both.
    std::sort(_groups.begin(), _groups.end(),
              [](const Group& a, const Group& b) { return a.depth > b.depth; });
    _sorted.clear();
    for (const Group& g : _groups)
        _sorted.insert(_sorted.end(), _order.begin() + g.begin, _order.begin() + g.end);
    EmitBatches(_sorted, false, pass.transparent, out);
}

// Batches the casters and fits the first light's projection around the bounds gathered by
// GatherMeshes.
void FrameBuilder::PlanShadows(CameraPass& pass, const glm::vec3& boundsMin, const glm::vec3& boundsMax,
                               FrameData& out) {
    LightSetup& light = pass.light;
    _order.clear();
    // Mesh and submesh are enough for the key, because a shadow ignores the material, so objects
    // of different colours share one draw. Off-screen casters are included.
    for (std::uint32_t i = 0; i < _items.size(); ++i)
        if (_items[i].castShadows)
            _order.push_back({(_items[i].shadowMesh->Id() << 8) | _items[i].subMesh, i});
    std::sort(_order.begin(), _order.end());
    EmitBatches(_order, true, pass.shadowBatches, out);
    // Without casters the flag is cleared, which also keeps CountDraws from counting shadow work.
    if (pass.shadowBatches.empty() || boundsMin.x > boundsMax.x) {
        light.shadows = false;
        return;
    }
    const glm::vec3 centre = (boundsMin + boundsMax) * 0.5f;
    // Half the box's diagonal is the radius of a sphere around it, so the box fits whichever way
    // the light points. The minimum keeps the projection from collapsing for tiny scenes.
    const float radius = std::max(0.5f, glm::length(boundsMax - boundsMin) * 0.5f);
    const glm::vec3 dir = light.direction[0];
    // The up vector must not be parallel to the light, or the view matrix can't be formed; a light
    // pointing almost straight up or down uses z instead.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The eye sits two radii back, so the sphere spans depths of one to three radii, and the
    // planes leave half a radius spare at both ends. For radius 10 the scene lies at 10 to 30
    // between planes at 5 and 35.
    const glm::mat4 view = glm::lookAtLH(centre - dir * radius * 2.0f, centre, up);
    const glm::mat4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, radius * 0.5f, radius * 3.5f);
    light.lightViewProj = proj * view;
}

// Builds each trail as a ribbon that turns towards the camera, two vertices per point. Plain
// trails go first and additive ones second, so each kind fits in one batch.
void FrameBuilder::BuildTrails(Engine& engine, CameraPass& pass, std::uint32_t mask, FrameData& out) {
    const double now = engine.GetClocks().now;
    const glm::vec3 camPos = pass.position;
    for (int additive = 0; additive < 2; ++additive) {
        BeginDynamicBatch(pass, out, 0, additive != 0, false);
        engine.ForEachOf<TrailRenderer>([&](TrailRenderer& t) {
            if (t.Additive != (additive != 0) || !t.IsActiveAndEnabled() ||
                !VisibleLayer(mask, t.Owner().Layer()))
                return;
            const int n = t.PositionCount();
            const bool withHead = t.Emitting;
            // While emitting, the object's present position is added as a last point, so the
            // ribbon reaches the object. At least two points are needed for a segment, and a
            // positive Time because ages are divided by it.
            const int total = n + (withHead ? 1 : 0);
            if (total < 2 || t.Time <= 0) return;
            const glm::vec3 head = t.GetTransform().Position();
            auto point = [&](int i) { return i < n ? t.GetPosition(i) : head; };
            // Age as a share of the trail's lifetime: a point 0.5 s old with Time 2 gives 0.25.
            // The live head has age 0.
            auto age = [&](int i) {
                return i < n ? static_cast<float>((now - t.PointTime(i)) / static_cast<double>(t.Time))
                             : 0.0f;
            };
            const auto base = static_cast<std::uint32_t>(out.dynamicVertices.size());
            for (int i = 0; i < total; ++i) {
                const glm::vec3 p = point(i);
                // The direction at a point runs from its neighbour before to its neighbour after,
                // which smooths the bends. At both ends the index is held in range, leaving the
                // one segment there.
                const glm::vec3 prev = point(std::max(0, i - 1)), next = point(std::min(total - 1, i + 1));
                glm::vec3 along = next - prev;
                // Neighbours in the same place give no direction, so a fixed one stands in.
                if (glm::dot(along, along) < 1e-12f) along = glm::vec3(0, 1, 0);
                // At right angles to both the trail and the line to the camera, which makes the
                // ribbon show its broad side. If the trail points straight at the camera the
                // product vanishes, and a fixed side avoids dividing by zero.
                glm::vec3 side = glm::cross(along, camPos - p);
                const float len = glm::length(side);
                side = len > 1e-9f ? side / len : glm::vec3(1, 0, 0);
                const float a = std::clamp(age(i), 0.0f, 1.0f);
                // Goes from StartWidth at the fresh end to EndWidth at the old end: 1 to 0 at age
                // 0.25 gives 0.75.
                const float width = t.StartWidth + (t.EndWidth - t.StartWidth) * a;
                const std::uint32_t col = PackColor(t.ColorGradient.Evaluate(a));
                // Runs from 0 at the first point to 1 at the last, by point number and not by
                // length.
                const float u = static_cast<float>(i) / static_cast<float>(total - 1);
                out.dynamicVertices.push_back({p - side * (width * 0.5f), {u, 0}, col});
                out.dynamicVertices.push_back({p + side * (width * 0.5f), {u, 1}, col});
            }
            // Two triangles join each pair of neighbouring points. Three points make 6 vertices, 2
            // quads and 12 indices; base shifts the numbers past the vertices already in the
            // stream.
            for (int i = 0; i + 1 < total; ++i) {
                const std::uint32_t a = base + 2 * i;
                out.dynamicIndices.insert(out.dynamicIndices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
            }
            out.trailVertices += total * 2;
        });
        EndDynamicBatch(pass, out);
    }
}

// Writes each particle as a quad facing the camera. Systems are sorted by texture and blending
// first, so that those with the same look follow each other and merge into one batch.
void FrameBuilder::BuildParticles(Engine& engine, CameraPass& pass, std::uint32_t mask, FrameData& out) {
    _systems.clear();
    engine.ForEachOf<ParticleSystem>([&](ParticleSystem& s) {
        if (s.ParticleCount() == 0 || !s.IsActiveAndEnabled() || !VisibleLayer(mask, s.Owner().Layer()))
            return;
        const int tex = s.ParticleMaterial ? s.ParticleMaterial->TextureKey() : 0;
        // Blending sits in bit 0 and the texture above it: texture 5, additive, gives 11, and
        // shifting right by one below gives 5 again.
        _systems.push_back({(static_cast<std::uint64_t>(tex) << 1) | (s.Additive ? 1u : 0u), &s});
    });
    std::stable_sort(_systems.begin(), _systems.end(),
                     [](const SystemRef& a, const SystemRef& b) { return a.key < b.key; });
    for (const SystemRef& ref : _systems) {
        ParticleSystem& s = *ref.system;
        const int tex = static_cast<int>(ref.key >> 1);
        BeginDynamicBatch(pass, out, tex, s.Additive, true);
        const Color tint = s.ParticleMaterial ? s.ParticleMaterial->BaseColor : Color::White();
        for (const Particle& p : s.Particles()) {
            const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            // Halved because the corners lie at plus and minus this length from the centre.
            const float size = p.size * s.SizeOverLifetime.Lerp(life) * 0.5f;
            Color c = s.ColorOverLifetime.Evaluate(life);
            // The colour over lifetime, the particle's own colour and the material's tint are
            // multiplied channel by channel, alpha included.
            c = {c.r * p.color.r * tint.r, c.g * p.color.g * tint.g, c.b * p.color.b * tint.b,
                 c.a * p.color.a * tint.a};
            const std::uint32_t col = PackColor(c);
            // The camera's right and up axes span the quad, so all particles of a pass lie
            // parallel to the picture plane.
            const glm::vec3 r = pass.right * size, u = pass.up * size;
            const auto base = static_cast<std::uint32_t>(out.dynamicVertices.size());
            out.dynamicVertices.push_back({p.position - r - u, {0, 0}, col});
            out.dynamicVertices.push_back({p.position + r - u, {1, 0}, col});
            out.dynamicVertices.push_back({p.position + r + u, {1, 1}, col});
            out.dynamicVertices.push_back({p.position - r + u, {0, 1}, col});
            out.dynamicIndices.insert(out.dynamicIndices.end(),
                                      {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        out.particleCount += s.ParticleCount();
        EndDynamicBatch(pass, out);
    }
}

// Adds this pass to the frame's totals. Triangles are counted per instance: a 12-triangle submesh
// with 10 instances adds 120.
void FrameBuilder::CountDraws(const CameraPass& pass, FrameData& out) {
    out.meshBatches += static_cast<int>(pass.opaque.size() + pass.transparent.size());
    for (const auto* list : {&pass.opaque, &pass.transparent})
        for (const MeshBatch& b : *list)
            out.triangles +=
                static_cast<long>(b.mesh->GetSubMesh(b.subMesh).indexCount / 3) * b.instanceCount;
    // A gradient background takes a draw of its own.
    int draws = pass.clear == CameraClear::Gradient ? 1 : 0;
    if (pass.light.shadows) draws += static_cast<int>(pass.shadowBatches.size());
    if (pass.light.shadows)
        for (const MeshBatch& b : pass.shadowBatches)
            out.shadowTriangles +=
                static_cast<long>(b.mesh->GetSubMesh(b.subMesh).indexCount / 3) * b.instanceCount;
    draws += static_cast<int>(pass.opaque.size());
    // A glass batch counts as two draws unless the quality asks for a single glass pass.
    const int glassDraws = out.quality.oneGlassPass ? 1 : 2;
    for (const MeshBatch& b : pass.transparent) draws += b.shading == Shading::Glass ? glassDraws : 1;
    draws += static_cast<int>(pass.dynamic.size());
    out.plannedDraws += draws;
}

// Opens a batch wherever the key changes and copies the instances in that order, so each batch is
// one unbroken range from firstInstance. The order must therefore have equal keys side by side;
// the same key appearing later would open a second batch.
void FrameBuilder::EmitBatches(std::vector<std::pair<std::uint64_t, std::uint32_t>>& order, bool shadowKeys,
                               std::vector<MeshBatch>& batches, FrameData& out) {
    std::uint64_t lastKey = ~0ull;
    for (const auto& [key, index] : order) {
        const Item& item = _items[index];
        // The empty test opens the first batch whatever its key is, even one equal to the starting
        // value of lastKey.
        if (batches.empty() || key != lastKey) {
            MeshBatch b;
            b.mesh = shadowKeys ? item.shadowMesh : item.mesh;
            b.subMesh = item.subMesh;
            // Shadow batches get a neutral look, because their items were grouped without regard
            // to it.
            b.shading = shadowKeys ? Shading::Unlit : item.shading;
            b.pattern = shadowKeys ? SurfacePattern::None : item.pattern;
            b.texture = shadowKeys ? 0 : item.texture;
            b.transparent = !shadowKeys && item.transparent;
            b.firstInstance = static_cast<std::uint32_t>(out.instances.size());
            batches.push_back(std::move(b));
            lastKey = key;
        }
        out.instances.push_back(_itemInstances[item.instance]);
        ++batches.back().instanceCount;
    }
}

// Writes canvas commands as quads in their given order, which is also the painting order, and cuts
// a batch only where two different textures meet. Plain quads carry a flag saying they use no
// texture, so they can join any batch.
void FrameBuilder::BuildCanvas(const CanvasDrawList& list, FrameData& out) {
    const CanvasTexture* current = nullptr;
    bool open = false;
    for (const CanvasCommand& cmd : list.commands) {
        if (cmd.size.x <= 0 || cmd.size.y <= 0 || cmd.color.a <= 0) continue;
        const CanvasTexture* tex = cmd.texture.get();
        // A texture without pixels is drawn as a plain colour.
        if (tex && (tex->width <= 0 || tex->height <= 0)) tex = nullptr;
        // The commands plain, A, plain, B give two batches: the first three quads with texture A,
        // then B.
        if (!open || (tex && current && tex != current)) {
            if (open) {
                CanvasBatch& b = out.canvasBatches.back();
                b.indexCount = static_cast<std::uint32_t>(out.canvasIndices.size()) - b.firstIndex;
            }
            out.canvasBatches.push_back({static_cast<std::uint32_t>(out.canvasIndices.size()), 0, tex});
            current = tex;
            open = true;
        } else if (tex && !current) {
            // So far the batch held plain quads alone, so it can still take on this texture.
            out.canvasBatches.back().texture = tex;
            current = tex;
        }
        // Batches hold a bare pointer, and this list keeps the owning handle beside them. Only the
        // last entry is compared, so A, B, A is listed three times.
        if (tex && (out.canvasTextures.empty() || out.canvasTextures.back().get() != tex))
            out.canvasTextures.push_back(cmd.texture);

        const glm::vec2 half = cmd.size * 0.5f;
        const float c = std::cos(cmd.rotation), s = std::sin(cmd.rotation);
        const std::uint32_t col = PackColor(cmd.color);
        // The corner radius can't exceed half the shorter side: a 100 x 20 quad asking for 30 gets
        // 10. The last component says whether the texture is used.
        const glm::vec4 shape{half.x, half.y, std::min({cmd.cornerRadius, half.x, half.y}),
                              tex ? 1.0f : 0.0f};
        // Fill mode, fill share, fill direction and a flag for single-channel textures, repeated
        // on all four vertices so that quads with different settings can share a batch.
        const glm::vec4 fill{static_cast<float>(cmd.fill), std::clamp(cmd.fillAmount, 0.0f, 1.0f),
                             cmd.fillFromEnd ? 1.0f : 0.0f, tex && tex->channels == 1 ? 1.0f : 0.0f};
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        const auto base = static_cast<std::uint32_t>(out.canvasVertices.size());
        for (const glm::vec2& k : corners) {
            const glm::vec2 local = k * half;
            // Turns the corner about the quad's centre. The unrotated local position is stored as
            // well, in the same axes as the half size in shape.
            const glm::vec2 rotated{local.x * c - local.y * s, local.x * s + local.y * c};
            // Image space: (u0, v0) at the quad's top-left, v counting rows down from the first.
            const glm::vec2 uv{k.x < 0 ? cmd.uv.x : cmd.uv.z, k.y < 0 ? cmd.uv.w : cmd.uv.y};
            out.canvasVertices.push_back({cmd.center + rotated, uv, local, col, shape, fill, cmd.clip});
        }
        out.canvasIndices.insert(out.canvasIndices.end(),
                                 {base, base + 1, base + 2, base, base + 2, base + 3});
        ++out.canvasQuads;
    }
    // The loop closes a batch when the next one opens, so the last one still needs its count.
    if (open) {
        CanvasBatch& b = out.canvasBatches.back();
        b.indexCount = static_cast<std::uint32_t>(out.canvasIndices.size()) - b.firstIndex;
        if (b.indexCount == 0) out.canvasBatches.pop_back();
    }
    // Added once per frame, on top of what CountDraws summed over the passes.
    out.plannedDraws += static_cast<int>(out.canvasBatches.size());
}

}  // namespace mw
