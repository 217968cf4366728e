/*
 * Builds the row of colour buttons from the spawners found in the scene and keeps the board's tube
 * material in step with the selected background. OnStart gathers the distinct colours, creates a
 * button for each and passes the colour to EmitterButton::Init, which finds its spawners itself.
 * After that the physics step compares the selected item's label with the last one seen and calls
 * SetSkin on a change. Cannon mode bypasses the selection and uses its own skin.
 */
#include "puzzle/spawners/button_board.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/roles/inventory_roles.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/render/mesh_renderer.h"
#include "puzzle/marbles/puzzle_context.h"
#include "puzzle/spawners/emitter_button.h"
#include "puzzle/spawners/marble_spawner.h"

namespace mw {

namespace {
constexpr float kRowWidth = 6;
const glm::vec3 kCannonTilt{-23, 0, 0};
}  // namespace

void ButtonBoard::Describe(TypeBuilder<ButtonBoard>& t) {
    t.Field("_buttonPrefab", &ButtonBoard::_buttonPrefab);
    t.Field("_buttonCannonPrefab", &ButtonBoard::_buttonCannonPrefab);
    t.Field("_cannonSkin", &ButtonBoard::_cannonSkin);
    t.Field("_buttonBaseOffset", &ButtonBoard::_buttonBaseOffset);
    t.Field("_renderer", &ButtonBoard::_renderer);
}

// Each button sits in the middle of its equal share of the row: three buttons get 2 units each and
// land at -2, 0 and 2, a single one at 0. A count of zero returns early to avoid the division.
float ButtonBoard::ButtonOffsetX(int index, int count) {
    if (count <= 0) return 0;
    return (kRowWidth / static_cast<float>(count)) * (static_cast<float>(index) + 0.5f) - kRowWidth / 2;
}

void ButtonBoard::OnStart() {
    std::vector<MarbleSpawner*> spawners = GetEngine().FindAll<MarbleSpawner>();
    std::stable_sort(spawners.begin(), spawners.end(), [](MarbleSpawner* a, MarbleSpawner* b) {
        return a->GetTransform().Position().x < b->GetTransform().Position().x;
    });
    std::vector<MColors> colors;
    // The leftmost spawner of a colour decides its button's place: spawners red, blue, red from
    // left to right give the buttons red, blue.
    for (MarbleSpawner* s : spawners)
        if (std::find(colors.begin(), colors.end(), s->Color()) == colors.end()) colors.push_back(s->Color());

    const bool cannon = PuzzleContext::CannonModeLevels() > 0;
    if (cannon) GetTransform().SetLocalEulerAngles(kCannonTilt);
    const PrefabRef& prefab = cannon ? _buttonCannonPrefab : _buttonPrefab;
    if (!prefab) {
        if (!colors.empty()) Log::Error("ButtonBoard : no button to create on \"" + Owner().Name() + "\"");
        return;
    }
    const int n = static_cast<int>(colors.size());
    for (int i = 0; i < n; ++i) {
        SceneObject* o = GetEngine().Instantiate(*prefab, &GetTransform());
        // A button that can't be made leaves a gap, because the others are still placed by i and
        // n.
        if (!o) continue;
        EmitterButton* button = o->GetComponentInChildren<EmitterButton>();
        if (!button) {
            Log::Error("ButtonBoard : \"" + prefab->Path() + "\" has no EmitterButton");
            GetEngine().Destroy(*o);
            continue;
        }
        button->Init(MarbleColor::Load(colors[static_cast<std::size_t>(i)]));
        o->GetTransform().SetLocalPosition(
            {_buttonBaseOffset.x + ButtonOffsetX(i, n), _buttonBaseOffset.y, _buttonBaseOffset.z});
        _buttons.emplace_back(button);
    }
}

void ButtonBoard::OnPhysicsStep() {
    if (PuzzleContext::CannonModeLevels() > 0) {
        if (_cannonSkin) SetSkin(*_cannonSkin);
        return;
    }
    IInventory* inventory = FindPartner<IInventory>();
    IBoardPalettes* palettes = FindPartner<IBoardPalettes>();
    if (!inventory || !palettes) return;
    AssetRef<ItemObject> item = inventory->GetSelectedItem(ItemObject::kBackground);
    if (!item || item->label == _currentSkinLabel) return;
    if (AssetRef<AmbiantColorsPalette> palette = palettes->GetPalette(item->label)) SetSkin(*palette);
    // The label is remembered even when no palette was found, so a failed lookup isn't repeated on
    // every step.
    _currentSkinLabel = item->label;
}

void ButtonBoard::SetSkin(const AmbiantColorsPalette& palette) {
    if (MeshRenderer* r = _renderer.Get(); r && palette.Tube) r->SetMaterial(0, palette.Tube);
}

}  // namespace mw
