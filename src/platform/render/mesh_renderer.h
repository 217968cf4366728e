#pragma once
// MeshRenderer: draws a mesh with an ordered list of materials (material i on sub-mesh i; the last
// one covers any sub-mesh beyond the list). Hidden when disabled or when its object is inactive;
// drawn only by cameras whose culling mask holds the object's layer.
//   {"type": "MeshRenderer", "Mesh": "sphere", "Materials": [{"asset": "materials/marble_blue"}]}
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/asset_database.h"
#include "platform/core/color.h"
#include "platform/core/component.h"

namespace mw {

class Material;
class Mesh;

class MeshRenderer : public Component {
    MW_COMPONENT(MeshRenderer, Component)

  public:
    static void Describe(TypeBuilder<MeshRenderer>& t);

    // A built-in name ("sphere") or an asset path ("meshes/rock"); see Meshes::Get. An unknown
    // name logs one error and draws nothing.
    const std::string& MeshName() const { return _meshName; }
    void SetMesh(std::string name);
    // A mesh made in code.
    void SetMesh(std::shared_ptr<const Mesh> mesh);
    // The mesh as set (nullptr when none or unknown).
    std::shared_ptr<const Mesh> GetMesh() const;
    // What is drawn (a skinned renderer's morphed copy).
    virtual std::shared_ptr<const Mesh> DrawnMesh() const { return GetMesh(); }

    const std::vector<AssetRef<Material>>& Materials() const { return _materials; }
    // Copied into the list's own storage: a pooled renderer dressed again allocates nothing.
    void SetMaterials(const std::vector<AssetRef<Material>>& materials);
    // Room for `count` materials ahead of play (a skin that may put on more than authored).
    void ReserveMaterials(std::size_t count);
    // Material i, or nullptr when the list is shorter.
    AssetRef<Material> GetMaterial(std::size_t i = 0) const;
    // Sets material i, growing the list with nulls (drawn with the default) as needed.
    void SetMaterial(std::size_t i, AssetRef<Material> material);
    // The shared material `i` replaced by a copy owned by this renderer (made on first use, again
    // after SetMaterial put a different one there), so changing it changes this renderer only.
    Material& MaterialInstance(std::size_t i = 0);

    // First material's colour and alpha through its instance, for tweens.
    Color GetColor() const;
    void SetColor(const Color& c);
    float GetAlpha() const;
    void SetAlpha(float a);

    bool CastShadows = true;
    bool ReceiveShadows = true;

    // World-space bounding sphere of the drawn mesh (radius 0 when there is none).
    void WorldBounds(glm::vec3& centre, float& radius) const;

  private:
    std::string _meshName;
    std::vector<AssetRef<Material>> _materials;
    std::vector<bool> _instanced;  // _materials[i] is this renderer's own copy
    mutable std::shared_ptr<const Mesh> _mesh;
    mutable std::string _resolvedName;
    mutable bool _resolved = false;
    bool _meshFromCode = false;
};

}  // namespace mw
