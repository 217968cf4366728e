/*
 * Turns what is set on a renderer into what is drawn: a mesh found by name or given by code, a
 * material list with per-renderer copies, and a world bounding sphere. The skinned renderer works
 * in stages: GetMesh gives the mesh as set, ShapedBase adds blend shapes taken from other meshes,
 * and DrawnMesh mixes them by weight. The stages keep their results between calls and rebuild them
 * inside const getters when their inputs change. The field registration for lights is here too.
 */
#include "platform/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_codecs.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace mw {

// A load writes _meshName and _materials directly, past the setters. GetMesh therefore compares
// names, and the material methods resize _instanced before they index it.
void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("Mesh", &MeshRenderer::_meshName);
    t.Field("Materials", &MeshRenderer::_materials);
    t.Field("CastShadows", &MeshRenderer::CastShadows);
    t.Field("ReceiveShadows", &MeshRenderer::ReceiveShadows);
}

// Only drops the cached mesh; the lookup waits for the next GetMesh.
void MeshRenderer::SetMesh(std::string name) {
    _meshName = std::move(name);
    _meshFromCode = false;
    _resolved = false;
    _mesh.reset();
}

// _resolvedName must match _meshName here, or GetMesh would look the mesh's own name up and lose
// the mesh given by code. An unnamed mesh works too, as both names are then empty.
void MeshRenderer::SetMesh(std::shared_ptr<const Mesh> mesh) {
    _mesh = std::move(mesh);
    _meshName = _mesh ? _mesh->name : std::string();
    _resolvedName = _meshName;
    _meshFromCode = true;
    _resolved = true;
}

std::shared_ptr<const Mesh> MeshRenderer::GetMesh() const {
    if (_resolved && _resolvedName == _meshName) return _mesh;
    // The name changed behind our back (a load wrote the field): resolve it again.
    _resolved = true;
    // Recorded even when the lookup fails, so an unknown name is not looked up again on each call.
    _resolvedName = _meshName;
    _mesh.reset();
    if (_meshName.empty()) return nullptr;
    AssetDatabase* assets = &GetEngine().Assets();
    _mesh = Meshes::Get(_meshName, assets);
    return _mesh;
}

// Every slot counts as shared again, so the next MaterialInstance clones even if the list came
// from another renderer's copies.
void MeshRenderer::SetMaterials(const std::vector<AssetRef<Material>>& materials) {
    _materials = materials;
    _instanced.assign(_materials.size(), false);
}

void MeshRenderer::ReserveMaterials(std::size_t count) {
    _materials.reserve(count);
    _instanced.reserve(count);
}

AssetRef<Material> MeshRenderer::GetMaterial(std::size_t i) const {
    return i < _materials.size() ? _materials[i] : nullptr;
}

void MeshRenderer::SetMaterial(std::size_t i, AssetRef<Material> material) {
    if (_materials.size() <= i) _materials.resize(i + 1);
    // Sized to the whole list, not to i + 1: after a load of three materials _instanced may still
    // be empty, and setting slot 1 must leave three flags.
    _instanced.resize(_materials.size(), false);
    _materials[i] = std::move(material);
    _instanced[i] = false;
}

// An empty slot gets a clone of the default material, so the shared default is not changed. The
// reference is good only until the slot is given another material.
Material& MeshRenderer::MaterialInstance(std::size_t i) {
    if (_materials.size() <= i) _materials.resize(i + 1);
    _instanced.resize(_materials.size(), false);
    if (!_instanced[i] || !_materials[i]) {
        const Material& source = _materials[i] ? *_materials[i] : *Material::Default();
        _materials[i] = source.Clone();
        _instanced[i] = true;
    }
    return *_materials[i];
}

// Reads through the shared material; only the setters make a copy.
Color MeshRenderer::GetColor() const {
    auto m = GetMaterial(0);
    return m ? m->BaseColor : Material::Default()->BaseColor;
}
void MeshRenderer::SetColor(const Color& c) {
    MaterialInstance(0).BaseColor = c;
}
float MeshRenderer::GetAlpha() const {
    return GetColor().a;
}
void MeshRenderer::SetAlpha(float a) {
    MaterialInstance(0).BaseColor.a = a;
}

// The sphere encloses the mesh's local box: its radius is half the diagonal times the largest axis
// scale. A 1 x 1 x 1 box scaled by (1, 2, 3) gives 0.866 * 3 = 2.6.
void MeshRenderer::WorldBounds(glm::vec3& centre, float& radius) const {
    // Virtual, so a skinned renderer's sphere follows its morphed shape; the call may rebuild that
    // shape.
    auto mesh = DrawnMesh();
    const glm::mat4& m = GetTransform().LocalToWorld();
    if (!mesh) {
        centre = glm::vec3(m[3]);
        radius = 0;
        return;
    }
    const glm::vec3 lc = (mesh->BoundsMin() + mesh->BoundsMax()) * 0.5f;
    const float lr = glm::length(mesh->BoundsMax() - mesh->BoundsMin()) * 0.5f;
    centre = glm::vec3(m * glm::vec4(lc, 1));
    const float sx = glm::length(glm::vec3(m[0])), sy = glm::length(glm::vec3(m[1])),
                sz = glm::length(glm::vec3(m[2]));
    radius = lr * std::max({sx, sy, sz});
}

// ---- SkinnedMeshRenderer ----

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Field("BlendShapeMeshes", &SkinnedMeshRenderer::_blendShapeMeshes);
    t.Field("BlendShapeWeights", &SkinnedMeshRenderer::_weights);
}

// Built once for each base mesh and kept until GetMesh returns another. The raw pointer is owned
// by _shapedBase or by the mesh GetMesh caches, so it must not be held across a SetMesh.
const Mesh* SkinnedMeshRenderer::ShapedBase() const {
    auto base = GetMesh();
    if (!base) return nullptr;
    if (_blendShapeMeshes.empty()) return base.get();
    if (_shapedFrom == base.get() && _shapedBase) return _shapedBase.get();
    auto shaped = std::make_shared<Mesh>(*base);
    for (const std::string& name : _blendShapeMeshes) {
        auto target = Meshes::Get(name, &GetEngine().Assets());
        // A skipped name takes no index: if the second of three is skipped, the third name's shape
        // moves up one place, and so does the weight that drives it.
        if (!target) continue;
        // Deltas pair vertices by index, so both meshes need the same vertex count.
        if (target->positions.size() != base->positions.size()) {
            Log::Error("SkinnedMeshRenderer : blend shape \"" + name + "\" has " +
                       std::to_string(target->positions.size()) + " vertices, the mesh " +
                       std::to_string(base->positions.size()));
            continue;
        }
        BlendShape shape;
        shape.name = name;
        shape.deltaPositions.resize(base->positions.size());
        shape.deltaNormals.resize(base->positions.size());
        for (std::size_t v = 0; v < base->positions.size(); ++v) {
            shape.deltaPositions[v] = target->positions[v] - base->positions[v];
            shape.deltaNormals[v] = target->normals[v] - base->normals[v];
        }
        shaped->blendShapes.push_back(std::move(shape));
    }
    shaped->Finish();
    _shapedBase = shaped;
    _shapedFrom = base.get();
    return _shapedBase.get();
}

int SkinnedMeshRenderer::BlendShapeCount() const {
    const Mesh* m = ShapedBase();
    return m ? static_cast<int>(m->blendShapes.size()) : 0;
}

// The weight list may be shorter than the shape list; a missing weight reads as 0.
float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && index < static_cast<int>(_weights.size()) ? _weights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    const int count = BlendShapeCount();
    if (index < 0 || index >= count) {
        Log::Warning("SkinnedMeshRenderer : no blend shape " + std::to_string(index) + " on " +
                     Owner().Name() + " (it has " + std::to_string(count) + ")");
        return;
    }
    // Grows to the full shape count at once; a longer list is not cut.
    if (static_cast<int>(_weights.size()) < count) _weights.resize(count, 0.0f);
    _weights[index] = weight;
}

// Gives the base itself while all weights are 0, the last blend while nothing changed, and
// otherwise a new blend.
std::shared_ptr<const Mesh> SkinnedMeshRenderer::DrawnMesh() const {
    const Mesh* base = ShapedBase();
    if (!base) return nullptr;
    bool any = false;
    for (float w : _weights) any = any || w != 0;
    if (!any || base->blendShapes.empty()) {
        if (base == _shapedBase.get()) return _shapedBase;
        return GetMesh();
    }
    const std::size_t shapes = std::min(_weights.size(), base->blendShapes.size());
    // The size test comes first and keeps std::equal inside both lists.
    const bool same = _morphed && _morphedFromId == base->Id() && _morphedWeights.size() == shapes &&
                      std::equal(_morphedWeights.begin(), _morphedWeights.end(), _weights.begin());
    if (same) return _morphed;
    // One copy is reused while only weights change: its Id stays and its Version grows. A caller
    // holding the pointer sees the new shape.
    if (!_morphed || _morphedFromId != base->Id()) {
        _morphed = std::make_shared<Mesh>(*base);
        _morphedFromId = base->Id();
    }
    Mesh& out = *_morphed;
    // Starts from the base each time, or deltas would pile up from one change to the next.
    out.positions = base->positions;
    out.normals = base->normals;
    for (std::size_t s = 0; s < shapes; ++s) {
        // Weights are percentages: with base y 1 and target y 1.5, the delta is 0.5 and weight 50
        // gives 1.25.
        const float w = _weights[s] / 100.0f;
        if (w == 0) continue;
        const BlendShape& shape = base->blendShapes[s];
        const std::size_t n = std::min(shape.deltaPositions.size(), out.positions.size());
        for (std::size_t v = 0; v < n; ++v) out.positions[v] += shape.deltaPositions[v] * w;
        const std::size_t nn = std::min(shape.deltaNormals.size(), out.normals.size());
        for (std::size_t v = 0; v < nn; ++v) out.normals[v] += shape.deltaNormals[v] * w;
    }
    for (auto& n : out.normals) {
        const float len = glm::length(n);
        // Blended normals are no longer unit length; one that cancels out to nearly zero is left
        // alone to avoid dividing by it.
        if (len > 1e-12f) n /= len;
    }
    out.Finish();
    // Only weights that have a shape are remembered, so a change to a surplus weight causes no
    // rebuild.
    _morphedWeights.assign(_weights.begin(), _weights.begin() + static_cast<std::ptrdiff_t>(shapes));
    return _morphed;
}

// ---- Light ----

void Light::Describe(TypeBuilder<Light>& t) {
    t.Field("Type", &Light::Type);
    t.Field("Color", &Light::LightColor);
    // Intensity has a floor but no ceiling, while ShadowStrength is a share from 0 to 1.
    t.Field("Intensity", &Light::Intensity).Min(0);
    t.Field("Shadows", &Light::Shadows);
    t.Field("ShadowStrength", &Light::ShadowStrength).Range(0, 1);
}

}  // namespace mw
