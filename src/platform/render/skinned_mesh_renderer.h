#pragma once
// SkinnedMeshRenderer: a mesh renderer whose mesh has blend shapes. Weights go by blend-shape index,
// 0 to 100 (100 is the full shape); the morph is done on the CPU when a weight changed.
// Blend shapes come from the mesh itself, or from "BlendShapeMeshes": meshes of the same vertex
// layout whose differences to the base mesh become shapes 0, 1, ...
#include <string>
#include <vector>

#include "platform/render/mesh_renderer.h"

namespace mw {

class SkinnedMeshRenderer : public MeshRenderer {
    MW_COMPONENT(SkinnedMeshRenderer, MeshRenderer)

  public:
    static void Describe(TypeBuilder<SkinnedMeshRenderer>& t);

    int BlendShapeCount() const;
    // 0 for an index out of range.
    float GetBlendShapeWeight(int index) const;
    // Out-of-range indices log a warning and change nothing.
    void SetBlendShapeWeight(int index, float weight);

    std::shared_ptr<const Mesh> DrawnMesh() const override;

  private:
    const Mesh* ShapedBase() const;
    std::vector<std::string> _blendShapeMeshes;
    std::vector<float> _weights;
    mutable std::shared_ptr<const Mesh> _shapedBase;  // base + shapes from _blendShapeMeshes
    mutable const Mesh* _shapedFrom = nullptr;
    mutable std::shared_ptr<Mesh> _morphed;
    mutable std::vector<float> _morphedWeights;
    mutable std::uint64_t _morphedFromId = 0;
};

}  // namespace mw
