/*
 * Plays the banner for a newly reached world and then unlocks that world. Init checks that the
 * world may be shown, stores the callback and starts the fade in; Hide, SetFlash and SetWorldSkin
 * follow, each started by the end of the step before. When the canvas group or flash image is
 * missing, a timed call takes the place of its tween, so the chain still reaches SetWorldSkin.
 * Only that last step selects the background, runs the callback and stores the unlock.
 */
#include "meta/worlds/world_unlock.h"

#include "framework/game_manager/game_manager.h"
#include "framework/roles/inventory_roles.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/prefs/preference_store.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_group.h"

namespace mw {

void WorldUnlock::Describe(TypeBuilder<WorldUnlock>& t) {
    t.Field("_tweenedObject", &WorldUnlock::_tweenedObject);
    t.Field("_tweenedBanner", &WorldUnlock::_tweenedBanner);
    t.Field("_flashImage", &WorldUnlock::_flashImage);
    t.Field("_worldsDetails", &WorldUnlock::_worldsDetails);
    t.Field("_duration", &WorldUnlock::_duration).Min(0);
    t.Field("_flashInDuration", &WorldUnlock::_flashInDuration).Min(0);
    t.Field("_flashOutDuration", &WorldUnlock::_flashOutDuration).Min(0);
    t.Field("_worldImage", &WorldUnlock::_worldImage);
    t.Field("_worldName", &WorldUnlock::_worldName);
}

void WorldUnlock::OnCreate() {
    MonoSingleton::OnCreate();
    _canvasGroup = Owner().GetComponent<UIGroup>();
    if (!_worldsDetails) Log::Warning("WorldUnlock: no world list; worlds are off in this scene");
}

int WorldUnlock::CurrentLevel() const {
    auto* gm = BaseTemplate::GameManager::Instance();
    return gm ? gm->CurrentLevel() : 0;
}

bool WorldUnlock::OnRetry() const {
    return GetEngine().Prefs().GetInt("On_Retry", 0) == 1;
}

int WorldUnlock::WorldCount() const {
    return _worldsDetails ? static_cast<int>(_worldsDetails->Worlds.size()) : 0;
}

// Gives null for an index outside the list, and for every index when there is no list, since
// WorldCount is then 0.
const WorldDetail* WorldUnlock::World(int index) const {
    if (index < 0 || index >= WorldCount()) return nullptr;
    return &_worldsDetails->Worlds[static_cast<std::size_t>(index)];
}

int WorldUnlock::LevelPerWorld() const {
    // Never below 1. The fallback of 10 matches the one in WorldGauge, so both cut the levels into
    // the same blocks when no list is set.
    return _worldsDetails ? std::max(1, _worldsDetails->LevelPerWorld) : 10;
}

int WorldUnlock::GetWorldToUnlock(int level) {
    return WorldForLevel(level, CurrentLevel(), OnRetry(), WorldCount(), LevelPerWorld());
}

// One missing mark is enough for false; an empty or missing list answers true.
bool WorldUnlock::AreAllWorldUnlock() {
    PreferenceStore& prefs = GetEngine().Prefs();
    for (int i = 0; i < WorldCount(); ++i)
        if (prefs.GetInt(UnlockedKey(i), 0) == 0) return false;
    return true;
}

bool WorldUnlock::Init(int worldIndex, OnWorldUnlocked callback) {
    PreferenceStore& prefs = GetEngine().Prefs();
    // When worldsSetup is 2, the world must also have been flagged as ready; with other values
    // this check is passed over.
    if (prefs.GetInt("worldsSetup", 0) == 2 && prefs.GetInt(ReadyKey(worldIndex), 0) <= 0) return false;
    const WorldDetail* world = World(worldIndex);
    if (!world) return false;
    if (prefs.GetInt(UnlockedKey(worldIndex), 0) != 0) return false;

    // Stored only after all the checks, so a false result means the callback will not be called
    // and nothing was started.
    _onWorldUnlocked = std::move(callback);
    _running = true;
    if (Image* image = _worldImage.Get()) image->SetSpritePath(world->WorldImage);
    if (Label* name = _worldName.Get()) name->SetText(world->WorldLabel);
    GetEngine().GetModule<Audio>().Play("star");

    if (UIGroup* group = _canvasGroup.Get()) {
        // The fade in takes 0.5 s on the unscaled clock, and its completion is what moves the
        // sequence on to Hide.
        Tween::To<float>(
            group, [group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); }, 1.0f, 0.5f)
            .SetUnscaled()
            .OnComplete([this] { Hide(); });
    } else {
        // With no group to fade, the call waits the 0.5 s that the fade would have taken.
        Invoke("Hide", 0.5f, [this] { Hide(); });
    }
    if (SceneObject* body = _tweenedObject.Get()) {
        Transform& t = body->GetTransform();
        // The size to return to is read before shrinking: a body at scale 1 drops to 0.7 and
        // bounces back to 1 in 0.9 s.
        _startScaleTweened = t.LocalScale();
        t.SetLocalScale(0.7f * _startScaleTweened);
        Tween::Scale(t, _startScaleTweened, 0.9f).SetEase(Ease::OutBounce);
    }
    if (RectTransform* strip = _tweenedBanner.Get()) {
        Tween::To<float>(
            strip, [strip] { return strip->AnchoredPosition().y; },
            [strip](float y) {
                // Only y is driven; x is read anew on each update and so keeps whatever value it
                // has.
                strip->SetAnchoredPosition({strip->AnchoredPosition().x, y});
            },
            666.0f, 0.4f)
            .SetEase(Ease::OutSine);
    }
    return true;
}

void WorldUnlock::Hide() {
    UIGroup* group = _canvasGroup.Get();
    if (!group) {
        // Adds the hold and the 0.5 s fade out together: a _duration of 2 gives 2.5 s before the
        // flash.
        Invoke("SetFlash", _duration + 0.5f, [this] { SetFlash(); });
        return;
    }
    Tween::To<float>(
        group, [group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); }, 0.0f, 0.5f)
        .SetDelay(_duration)
        .SetUnscaled()
        .OnComplete([this] { SetFlash(); });
}

void WorldUnlock::SetFlash() {
    Image* flash = _flashImage.Get();
    if (!flash) {
        // Without a flash image the wait is still kept, and SetWorldSkin must still be called, as
        // it alone ends the run.
        Invoke("SetWorldSkin", _flashInDuration, [this] { SetWorldSkin(); });
        return;
    }
    Tween::To<float>(
        flash, [flash] { return flash->GetColor().a; },
        [flash](float a) {
            // The colour is read back on each update so that only its alpha changes.
            Color c = flash->GetColor();
            c.a = a;
            flash->SetColor(c);
        },
        1.0f, _flashInDuration)
        .SetUnscaled()
        .OnComplete([this] { SetWorldSkin(); });
}

// Neither failure here stops the caller: a world without an inventory or a catalogue item is still
// marked as unlocked, only with the background unchanged.
void WorldUnlock::ApplyBackground(const WorldDetail& world) {
    // The board takes the palette of the selected background item.
    IInventory* inventory = FindPartner<IInventory>();
    if (!inventory) {
        Log::Warning("WorldUnlock: no inventory in the scene; world \"" + world.WorldLabel +
                     "\" is marked but its background stays as it is");
        return;
    }
    AssetRef<ItemObject> item = inventory->GetItemByName(world.BackgroundItemObject);
    if (!item) {
        Log::Warning("WorldUnlock: world \"" + world.WorldLabel + "\" names no catalogue item \"" +
                     world.BackgroundItemObject + "\"");
        return;
    }
    // Unlocked first, so that the item is already owned when it becomes the selected one.
    inventory->UnlockItem(*item);
    inventory->SelectItem(*item, false);
}

void WorldUnlock::SetWorldSkin() {
    // The flash fades out while the rest of this method runs at once, so the background is
    // selected while the flash still covers the screen.
    if (Image* flash = _flashImage.Get()) {
        Tween::To<float>(
            flash, [flash] { return flash->GetColor().a; },
            [flash](float a) {
                Color c = flash->GetColor();
                c.a = a;
                flash->SetColor(c);
            },
            0.0f, _flashOutDuration)
            .SetUnscaled();
    }
    // Worked out again from the current level, not kept from Init. The world to unlock is the one
    // before the world ahead: 3 ahead gives 2, and 0 ahead gives -1, for which World returns null.
    const int a = GetWorldToUnlock(-1) - 1;
    const WorldDetail* world = World(a);
    // Taken out and cleared before it is called, with _running already false, so a callback that
    // starts another Init does not have its new state wiped here.
    OnWorldUnlocked done = std::move(_onWorldUnlocked);
    _onWorldUnlocked = nullptr;
    _running = false;
    if (!world) {
        // The level counter moved under the banner: nothing is marked rather than the wrong world.
        Log::Warning("WorldUnlock: world " + std::to_string(a) + " is not in the list; nothing unlocked");
        // The callback runs on this path too, so whoever waits for the banner is not left hanging.
        if (done) done();
        return;
    }
    ApplyBackground(*world);
    if (done) done();
    PreferenceStore& prefs = GetEngine().Prefs();
    prefs.SetInt(UnlockedKey(a), 1);
    prefs.SetInt(ReadyKey(a), 0);
    // WorldGauge reads this index for the picture of the current world.
    prefs.SetInt("last_unlocked_world", a);
}

}  // namespace mw
