/*
 * Works out how far the player is through a block of levels and shows it as a fill between two
 * world pictures. OnStart reads the level and the stored flags, then sets the pictures, the
 * starting fill and, on the win screen, the fill to reach. Play later runs the bar to that target
 * and punches the scale, so it needs OnStart to have run first.
 */
#include "meta/worlds/world_gauge.h"

#include "framework/game_manager/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/preference_store.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"

namespace mw {

namespace {

// An index out of range is normal input here: -1 stands for no world and gives null, as does a
// missing list.
const WorldDetail* WorldAt(const std::shared_ptr<WorldsDetails>& details, int index) {
    if (!details || index < 0 || index >= static_cast<int>(details->Worlds.size())) return nullptr;
    return &details->Worlds[static_cast<std::size_t>(index)];
}

void SetPicture(const Ref<Image>& ref, const std::string& path) {
    if (Image* image = ref.Get(); image && !path.empty()) image->SetSpritePath(path);
}

}  // namespace

void WorldGauge::Describe(TypeBuilder<WorldGauge>& t) {
    t.Field("_currentWorldImage", &WorldGauge::_currentWorldImage);
    t.Field("_nextWorldImage", &WorldGauge::_nextWorldImage);
    t.Field("_gaugeInside", &WorldGauge::_gaugeInside);
    t.Field("_worldsDetails", &WorldGauge::_worldsDetails);
    t.Field("_winScreenGauge", &WorldGauge::_winScreenGauge);
    t.Field("_defaultWorldImage", &WorldGauge::_defaultWorldImage);
    t.Field("_targetFill", &WorldGauge::_targetFill);
}

std::string WorldGauge::CurrentWorldPicture() const {
    const int last = GetEngine().Prefs().GetInt("last_unlocked_world", -1);
    const WorldDetail* world = WorldAt(_worldsDetails, last);
    // With nothing unlocked yet the stored index reads as -1, which leads to the default picture.
    return world ? world->WorldImage : _defaultWorldImage;
}

float WorldGauge::Fill() const {
    const Image* inside = _gaugeInside.Get();
    return inside ? inside->FillAmount() : 0.0f;
}

// At the level's first frame, when the game manager has read the stored level.
void WorldGauge::OnStart() {
    PreferenceStore& prefs = GetEngine().Prefs();
    auto* gm = BaseTemplate::GameManager::Instance();
    // Hiding does not end the method; the next world, the pictures and the fill are still worked
    // out.
    if (prefs.GetInt("worldsSetup", 0) == 0 || (gm && gm->IsBonusLevel())) Owner().SetActive(false);
    // At least 1, because the fill below divides by it and takes remainders.
    const int per = _worldsDetails ? std::max(1, _worldsDetails->LevelPerWorld) : 10;
    const int count = _worldsDetails ? static_cast<int>(_worldsDetails->Worlds.size()) : 0;
    const int c = gm ? gm->CurrentLevel() : 0;
    const int r = prefs.GetInt("On_Retry", 0) == 1 ? 1 : 0;
    const int a = WorldForLevel(-1, c, r == 1, count, per);
    _nextWorld = a;
    if (a == -1) {
        Owner().SetActive(false);
        return;
    }
    SetPicture(_currentWorldImage, CurrentWorldPicture());
    if (const WorldDetail* next = WorldAt(_worldsDetails, a)) SetPicture(_nextWorldImage, next->WorldImage);
    // The second remainder keeps the result from going negative: level 0 on a retry gives -1,
    // which becomes 9 of 10. Level 23 without a retry gives 3 of 10, a fill of 0.3.
    float d = static_cast<float>(((c - r) % per + per) % per) / static_cast<float>(per);
    if (_winScreenGauge) {
        // Counts the level just won. Level 23 aims at 0.4; level 29 gives a remainder of 0, which
        // means a finished block and so a full bar, not an empty one.
        const int after = ((c - r + 1) % per + per) % per;
        _targetFill = after == 0 ? 1.0f : static_cast<float>(after) / static_cast<float>(per);
    } else if (const WorldDetail* ready = WorldAt(_worldsDetails, a - 1);
               ready && prefs.GetInt("ready_to_unlock_" + std::to_string(a - 1), 0) == 1) {
        // The previous world is still waiting to be unlocked, so its picture is shown with a full
        // bar in place of the next block's progress.
        SetPicture(_nextWorldImage, ready->WorldImage);
        d = 1;
    }
    if (Image* inside = _gaugeInside.Get()) inside->SetFillAmount(d);
}

void WorldGauge::Play() {
    if (Image* inside = _gaugeInside.Get()) {
        Tween::To<float>(
            inside, [inside] { return inside->FillAmount(); },
            [inside](float f) { inside->SetFillAmount(f); }, _targetFill, 0.5f)
            .SetDelay(0.5f)
            .SetEase(Ease::Linear)
            .SetUnscaled();
    }
    Transform& t = Owner().GetTransform();
    // Kept for Unscale, which brings the object back from 1.135 times this size.
    _baseScale = t.LocalScale();
    Tween::Scale(t, 1.135f * _baseScale, 0.2f).SetDelay(0.25f).SetEase(Ease::InSine).OnComplete([this] {
        Unscale();
    });
    // Read again because the last unlocked world may have changed since OnStart.
    if (_winScreenGauge) SetPicture(_currentWorldImage, CurrentWorldPicture());
}

void WorldGauge::Unscale() {
    Tween::Scale(Owner().GetTransform(), _baseScale, 0.2f).SetDelay(0.6f).SetEase(Ease::InSine);
}

}  // namespace mw
