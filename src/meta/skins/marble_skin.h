#pragma once
// MarbleSkinScriptable: one marble skin (mesh, materials per colour, optional replacement models,
// trail). MarbleSkin: on a child of every marble, wears the standard skin from the marble's first
// moment and then the selected ball item ("ball_selected"), compared on every physics step so a
// purchase shows at once. Cannon mode wears its own skin and ignores the selection.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/asset_database.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "puzzle/marbles/marble_skin_role.h"

namespace mw {

class Marble;
class MarbleColor;
class Material;
class MeshRenderer;
class SceneObject;
class SkinnedMeshRenderer;
class TrailRenderer;

class MarbleSkinScriptable : public DataAsset {
    MW_ASSET(MarbleSkinScriptable, DataAsset)

  public:
    static void Describe(TypeBuilder<MarbleSkinScriptable>& t);

    static constexpr const char* kSpring = "ball_epic_spring";

    std::string SkinName;  // the label of the ball item that selects it
    std::string Mesh;      // a mesh name for the standard renderer; empty keeps the mesh in place
    std::vector<AssetRef<Material>> MaterialBlue;
    std::vector<AssetRef<Material>> MaterialYellow;
    PrefabRef PrefabToSpawnBlue;  // when set, the standard renderer is hidden behind this model
    PrefabRef PrefabToSpawnYellow;
    bool RemoveTrail = false;
};

class MarbleSkin : public Component, public IMarbleSkin {
    MW_COMPONENT(MarbleSkin, Component)

  public:
    static void Describe(TypeBuilder<MarbleSkin>& t);

    // Designer values. The first skin is the standard one.
    std::vector<AssetRef<MarbleSkinScriptable>> Skins;
    Ref<MeshRenderer> StandardRenderer;
    Ref<TrailRenderer> Trail;
    AssetRef<MarbleSkinScriptable> _cannonSkin;

    void SetColor(const AssetRef<MarbleColor>& color) override;
    bool IsStandardSkin() const override;
    void AttachedTo(Marble& marble) override;
    void SetSkin(const AssetRef<MarbleSkinScriptable>& skin);
    // No skin of that name changes nothing.
    void SetSkin(std::string_view skinName);
    const AssetRef<MarbleSkinScriptable>& CurrentSkin() const { return _currentSkin; }
    const std::string& CurrentSkinName() const { return _currentSkinName; }
    SceneObject* SubMesh() const;
    float SpringBlend() const { return _springBlend; }

  protected:
    void OnCreate() override;
    void OnPhysicsStep() override;
    void OnFrame() override;

  private:
    glm::vec3 Position() const;
    bool HasSkin(std::string_view skinName) const;

    std::string _currentSkinName;
    // "ball_selected" as last read, with the store and its revision then: read again only after a change.
    std::string _selectedSkin;
    const void* _selectedStore = nullptr;
    std::uint64_t _selectedRevision = 0;
    // No skin has that label: asked again only once the selection changes (the skins are data).
    bool _selectedUnknown = false;
    AssetRef<MarbleSkinScriptable> _currentSkin;
    bool _isSpring = false;
    Ref<Marble> _m;
    Ref<SkinnedMeshRenderer> _springSkinned;
    AssetRef<MarbleColor> _color;
    Ref<SceneObject> _subMesh;
    bool _cannonMode = false;
    glm::vec3 _lastPos{0.0f};
    float _springBlend = 0.0f;
};

}  // namespace mw
