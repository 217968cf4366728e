/*
 * Dresses the board's background and tubes in a palette and follows the selected background item.
 * OnStart gathers the tubes and applies the cannon palette if that mode is on; from then on
 * OnPhysicsStep compares the selected item's label with the one last applied. A label is resolved
 * to a link, the link to a palette, and the palette overload sets the materials.
 */
#include "meta/skins/settings_skin_setter.h"

#include <set>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace mw {

void PalleteLink::Describe(TypeBuilder<PalleteLink>& t) {
    t.Field("Key", &PalleteLink::Key);
    t.Field("Palette", &PalleteLink::Palette);
}

void SettingsSkinSetter::Describe(TypeBuilder<SettingsSkinSetter>& t) {
    t.Field("Palettes", &SettingsSkinSetter::Palettes);
    t.Field("CannonSkin", &SettingsSkinSetter::CannonSkin);
    t.Field("BackgroundRenderers", &SettingsSkinSetter::BackgroundRenderers);
}

void SettingsSkinSetter::OnCreate() {
    std::set<std::string> keys;
    for (const PalleteLink& link : Palettes) {
        // The lookups run from front to back, so a repeated key never reaches its second palette.
        // Both checks only log; the list stays as it is.
        if (!keys.insert(link.Key).second)
            Log::Error("SettingsSkinSetter : two palettes carry the key \"" + link.Key +
                       "\"; the first one is used");
        if (!link.Palette) Log::Error("SettingsSkinSetter : the palette \"" + link.Key + "\" is empty");
    }
}

void SettingsSkinSetter::OnStart() {
    _skinnables.clear();
    // Tubes are collected once, so one created after this point is not dressed by this object.
    GetEngine().ForEachOf<MeshRenderer>([this](MeshRenderer& r) {
        if (r.Owner().Tag() == kTubeTag) _skinnables.emplace_back(&r);
    });
    _background = GetComponent<MeshRenderer>();
    if (GetEngine().Prefs().GetInt("cannon_mode", 0) > 0 && CannonSkin) {
        // Must come before the flag is set: with _inCannonMode true, SetSkin returns before it
        // reaches the tubes.
        SetSkin(*CannonSkin);
        _inCannonMode = true;
    }
}

AssetRef<AmbiantColorsPalette> SettingsSkinSetter::GetPalette(std::string_view code) const {
    for (const PalleteLink& link : Palettes)
        if (link.Key == code) return link.Palette;
    // Null can also come from a matching link whose palette is empty, so callers must check the
    // result.
    return nullptr;
}

void SettingsSkinSetter::OnPhysicsStep() {
    IInventory* inventory = FindPartner<IInventory>();
    if (!inventory) return;
    AssetRef<ItemObject> item = inventory->GetSelectedItem(ItemObject::kBackground);
    if (item && item->label != _currentLabel) SetSkin(item->label);
}

void SettingsSkinSetter::SetSkin(std::string_view code) {
    for (const PalleteLink& link : Palettes)
        if (link.Key == code) {
            SetSkin(link);
            return;
        }
    Log::Error("No skin found for " + std::string(code));
}

void SettingsSkinSetter::SetSkin(const PalleteLink& link) {
    // Recorded even when the link has no palette, so that OnPhysicsStep does not try the same
    // label again on every step.
    _currentLabel = link.Key;
    if (link.Palette) SetSkin(*link.Palette);
}

void SettingsSkinSetter::SetSkin(const AmbiantColorsPalette& palette) {
    if (palette.Background) {
        if (MeshRenderer* background = _background.Get()) background->SetMaterial(0, palette.Background);
        for (const Ref<MeshRenderer>& ref : BackgroundRenderers)
            if (MeshRenderer* piece = ref.Get()) piece->SetMaterial(0, palette.Background);
    }
    // Only the tubes are held back; the background above still follows the selection in cannon
    // mode.
    if (_inCannonMode) return;
    for (const Ref<MeshRenderer>& ref : _skinnables) {
        MeshRenderer* tube = ref.Get();
        if (!tube) continue;
        if (palette.Edge) tube->SetMaterial(0, palette.Edge);
        // Slot 1 is written only when the renderer has at least two materials. A palette entry
        // left empty keeps the material in place.
        if (tube->Materials().size() >= 2 && palette.Tube) tube->SetMaterial(1, palette.Tube);
    }
}

}  // namespace mw
