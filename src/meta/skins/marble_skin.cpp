/*
 * Keeps one marble dressed: picks a skin, puts its mesh, materials or spawned model on the marble,
 * and animates the spring skin. SetColor puts on the cannon or standard skin first; outside cannon
 * mode OnPhysicsStep then compares the stored selection with the worn name and changes over. Both
 * routes end in the SetSkin overload that takes an asset, which renews the current skin, the
 * spawned model and the spring state together. OnFrame relies on that state to stretch the spring
 * by the distance moved since the last frame.
 */
#include "meta/skins/marble_skin.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "framework/state/global_state_manager.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/trail_renderer.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/marbles/marble_color.h"

namespace mw {

void MarbleSkinScriptable::Describe(TypeBuilder<MarbleSkinScriptable>& t) {
    t.Field("SkinName", &MarbleSkinScriptable::SkinName);
    t.Field("Mesh", &MarbleSkinScriptable::Mesh);
    t.Field("MaterialBlue", &MarbleSkinScriptable::MaterialBlue);
    t.Field("MaterialYellow", &MarbleSkinScriptable::MaterialYellow);
    t.Field("PrefabToSpawnBlue", &MarbleSkinScriptable::PrefabToSpawnBlue);
    t.Field("PrefabToSpawnYellow", &MarbleSkinScriptable::PrefabToSpawnYellow);
    t.Field("RemoveTrail", &MarbleSkinScriptable::RemoveTrail);
}

void MarbleSkin::Describe(TypeBuilder<MarbleSkin>& t) {
    t.Field("Skins", &MarbleSkin::Skins);
    t.Field("StandardRenderer", &MarbleSkin::StandardRenderer);
    t.Field("Trail", &MarbleSkin::Trail);
    t.Field("_cannonSkin", &MarbleSkin::_cannonSkin);
}

glm::vec3 MarbleSkin::Position() const {
    return GetTransform().Position();
}

SceneObject* MarbleSkin::SubMesh() const {
    return _subMesh.Get();
}

void MarbleSkin::OnCreate() {
    _cannonMode = GetEngine().Prefs().GetInt("cannon_mode", 0) > 0;
    // Seeded here so that the first OnFrame measures movement from the starting place and not from
    // the origin.
    _lastPos = Position();
    _m = Owner().GetComponentInParent<Marble>();
    if (Marble* m = _m.Get()) m->AttachSkin(this);
    // Pooled marbles are made with the level: putting on any skin in play then grows no list.
    if (MeshRenderer* standard = StandardRenderer.Get()) {
        // The longest material list among the renderer's own, the skins and the cannon skin sets
        // the reserve: with 1 now and skins of 2 and 3, room is made for 3.
        std::size_t most = standard->Materials().size();
        for (const AssetRef<MarbleSkinScriptable>& skin : Skins)
            if (skin) most = std::max({most, skin->MaterialBlue.size(), skin->MaterialYellow.size()});
        if (_cannonSkin)
            most = std::max({most, _cannonSkin->MaterialBlue.size(), _cannonSkin->MaterialYellow.size()});
        standard->ReserveMaterials(most);
    }
}

void MarbleSkin::SetColor(const AssetRef<MarbleColor>& color) {
    // Stored before dressing, because SetSkin reads _color to choose between the blue and yellow
    // variants.
    _color = color;
    // Without a cannon skin, cannon mode falls back to the first skin and keeps it, since
    // OnPhysicsStep does nothing in that mode.
    if (_cannonMode && _cannonSkin) {
        SetSkin(_cannonSkin);
    } else if (!Skins.empty()) {
        SetSkin(Skins.front());
    }
}

void MarbleSkin::AttachedTo(Marble& marble) {
    _m = &marble;
}

bool MarbleSkin::IsStandardSkin() const {
    // Compares the asset worn, not its name; an empty list answers false.
    return !Skins.empty() && _currentSkin == Skins.front();
}

void MarbleSkin::SetSkin(std::string_view skinName) {
    for (const AssetRef<MarbleSkinScriptable>& skin : Skins)
        if (skin && skin->SkinName == skinName) {
            SetSkin(skin);
            return;
        }
}

void MarbleSkin::SetSkin(const AssetRef<MarbleSkinScriptable>& skin) {
    if (!skin) return;
    // A missing colour counts as not yellow: the blue model is spawned, while the renderer's
    // materials are left alone.
    const bool yellow = _color && _color->Type == MColors::Yellow;
    MeshRenderer* standard = StandardRenderer.Get();
    if (standard) {
        if (!skin->Mesh.empty()) standard->SetMesh(skin->Mesh);
        if (_color) standard->SetMaterials(yellow ? skin->MaterialYellow : skin->MaterialBlue);
    }
    // The old model goes before the new one is made, and the reference is cleared so that a skin
    // without a model leaves SubMesh empty.
    if (SceneObject* old = _subMesh.Get()) GetEngine().Destroy(*old);
    _subMesh.Reset();
    // The blue prefab decides whether a model is spawned at all. Yellow falls back to it when it
    // has no prefab of its own, but a yellow prefab alone spawns nothing and the standard renderer
    // stays visible.
    if (skin->PrefabToSpawnBlue) {
        if (standard) standard->SetEnabled(false);
        const PrefabRef& model =
            yellow && skin->PrefabToSpawnYellow ? skin->PrefabToSpawnYellow : skin->PrefabToSpawnBlue;
        _subMesh = GetEngine().Instantiate(*model, &GetTransform());
    } else if (standard) {
        standard->SetEnabled(true);
    }
    if (TrailRenderer* trail = Trail.Get()) trail->SetEnabled(!skin->RemoveTrail);
    _currentSkinName = skin->SkinName;
    _currentSkin = skin;
    _isSpring = skin->SkinName == MarbleSkinScriptable::kSpring;
    _springSkinned.Reset();
    if (_isSpring) {
        if (SceneObject* sub = _subMesh.Get())
            _springSkinned = sub->GetComponentInChildren<SkinnedMeshRenderer>(true);
        // Reached when no model was spawned or it holds no skinned mesh; the search then widens to
        // the whole owner.
        if (!_springSkinned) _springSkinned = Owner().GetComponentInChildren<SkinnedMeshRenderer>(true);
    }
}

void MarbleSkin::OnPhysicsStep() {
    if (_cannonMode) return;
    const PreferenceStore& prefs = GetEngine().Prefs();
    // The store's address is compared as well as its revision, as another store could carry the
    // same number. The null start value forces a read on the first step.
    if (&prefs != _selectedStore || prefs.Revision() != _selectedRevision) {
        _selectedStore = &prefs;
        _selectedRevision = prefs.Revision();
        _selectedSkin = prefs.GetString("ball_selected");
        _selectedUnknown = false;
    }
    // Worn already, or a label none of the skins has (no selection yet reads as ""): nothing to do
    // whatever the state, and the lookup in the state manager is spared.
    if (_selectedSkin == _currentSkinName || _selectedUnknown) return;
    // In the success state the change is only put off: the names still differ, so the first step
    // after that state puts the skin on.
    if (auto* state = BaseTemplate::GlobalStateManager::Instance();
        state && state->CurrentGameState == BaseTemplate::GameState::SUCCESS)
        return;
    if (!HasSkin(_selectedSkin)) {
        _selectedUnknown = true;
        return;
    }
    SetSkin(_selectedSkin);
}

bool MarbleSkin::HasSkin(std::string_view skinName) const {
    return std::any_of(Skins.begin(), Skins.end(), [&](const AssetRef<MarbleSkinScriptable>& skin) {
        return skin && skin->SkinName == skinName;
    });
}

void MarbleSkin::OnFrame() {
    const glm::vec3 now = Position();
    if (_isSpring) {
        const float d = glm::distance(now, _lastPos);
        // Each frame goes halfway to 200 times the distance moved. At a steady 0.1 per frame the
        // target is 20, and from 0 the blend runs 10, 15, 17.5.
        _springBlend = glm::mix(_springBlend, d * 200.0f, 0.5f);
        // A stopped marble skips the smoothing and holds 25, which puts the spring at a local z of
        // -0.5 - 25 / 200 = -0.625.
        if (Marble* m = _m.Get(); m && m->Stopped()) _springBlend = 25.0f;
        if (SkinnedMeshRenderer* spring = _springSkinned.Get()) {
            spring->GetTransform().SetLocalPosition(glm::vec3(0.0f, 0.0f, -0.5f - _springBlend / 200.0f));
            if (spring->BlendShapeCount() > 0) spring->SetBlendShapeWeight(0, _springBlend);
        }
    }
    // Updated for every skin, so a change to the spring does not begin with a jump from an old
    // position.
    _lastPos = now;
}

}  // namespace mw
