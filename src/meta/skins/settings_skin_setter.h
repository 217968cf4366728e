#pragma once
// SettingsSkinSetter: on the board background, wears the palette of the selected background item.
// It checks the selection on every physics step; the tubes (objects tagged "TubeSkinnable") take the
// palette's edge and tube materials, the background its background material. In cannon mode the
// tubes keep the cannon palette for the whole level. The spawners and the button board read the
// palettes through it and dress themselves.
#include <string>
#include <string_view>
#include <vector>

#include "framework/items/item_object.h"
#include "framework/roles/inventory_roles.h"
#include "framework/state/mono_singleton.h"
#include "platform/core/ref.h"

namespace mw {

class MeshRenderer;

struct PalleteLink {
    static void Describe(TypeBuilder<PalleteLink>& t);
    std::string Key;  // the label of a background item
    AssetRef<AmbiantColorsPalette> Palette;
};

class SettingsSkinSetter : public BaseTemplate::MonoSingleton<SettingsSkinSetter>, public IBoardPalettes {
    MW_COMPONENT(SettingsSkinSetter, BaseTemplate::MonoSingleton<SettingsSkinSetter>)

  public:
    static void Describe(TypeBuilder<SettingsSkinSetter>& t);
    static constexpr const char* kTubeTag = "TubeSkinnable";

    // Designer values.
    std::vector<PalleteLink> Palettes;
    AssetRef<AmbiantColorsPalette> CannonSkin;
    // The board's other background pieces, dressed like the setter's own renderer.
    std::vector<Ref<MeshRenderer>> BackgroundRenderers;

    AssetRef<AmbiantColorsPalette> GetPalette(std::string_view code) const override;
    void SetSkin(std::string_view code);
    void SetSkin(const PalleteLink& link);
    void SetSkin(const AmbiantColorsPalette& palette);
    const std::string& CurrentLabel() const { return _currentLabel; }

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;

  private:
    Ref<MeshRenderer> _background;
    std::vector<Ref<MeshRenderer>> _skinnables;
    std::string _currentLabel;
    bool _inCannonMode = false;
};

}  // namespace mw
