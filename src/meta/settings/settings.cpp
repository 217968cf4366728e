/*
 * Runs the settings panel and its on/off switches, and applies the player's choices to haptics,
 * sound and music. A click on a switch redraws it and then reports to the panel through
 * ToggleChanged, which writes the preference and passes the new value to the service concerned.
 * Settings holds the common part (fading, pausing the game clock, laying out the buttons,
 * haptics), and KVSettings adds sound, music, purchase restoring and the publisher's privacy
 * dialogs. CreationStep must run before the switches are used, since their Init call links them to
 * the panel and loads the stored state.
 */
#include "meta/settings/settings.h"

#include <vector>

#include "framework/roles/purchases_roles.h"
#include "framework/state/global_state_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/browser.h"
#include "platform/services/haptics.h"
#include "platform/services/publisher_sdk.h"
#include "platform/services/services.h"
#include "platform/time/routine.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite_field.h"
#include "platform/ui/ui_group.h"

namespace mw::BaseTemplate {

namespace {
constexpr const char* kHapticsKey = "allow_haptics";
constexpr double kSecondPulseDelay = 0.05;

IHaptics& HapticsOf(Engine& engine) {
    return engine.GetModule<Services>().Haptics();
}

// rfind with start position 0 can match only at the very beginning, so this is a prefix test. It
// is case-sensitive: an empty address, a leading space or an upper-case scheme is refused.
bool IsWebAddress(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}
}  // namespace

// ---- the switch ----

void SettingsToggle::Describe(TypeBuilder<SettingsToggle>& t) {
    t.Field("_button", &SettingsToggle::_button);
    t.Field("_toggleBackground", &SettingsToggle::_toggleBackground);
    t.Field("_toggle", &SettingsToggle::_toggle);
    t.Field("_toggleOnColor", &SettingsToggle::_toggleOnColor);
    t.Field("_toggleOffColor", &SettingsToggle::_toggleOffColor);
    t.Field("_toggleOnSprite", &SettingsToggle::_toggleOnSprite);
    t.Field("_toggleOffSprite", &SettingsToggle::_toggleOffSprite);
    t.Field("_toggledOn", &SettingsToggle::_toggledOn);
    t.Field("_toggleTweenDuration", &SettingsToggle::_toggleTweenDuration).Min(0);
    t.Field("_toggleXOffset", &SettingsToggle::_toggleXOffset);
    t.Field("_settings", &SettingsToggle::_settings);
}

void SettingsToggle::OnCreate() {
    // Guards against a second subscription: with two handlers, one click would flip the switch and
    // flip it straight back.
    if (_bound) return;
    _bound = true;
    if (Button* b = _button.Get()) {
        Ref<SettingsToggle> self(this);
        b->OnClick.Subscribe([self] {
            if (self) self->Toggle();
        });
    }
}

// Sets the starting state without animation and without calling ToggleChanged, so loading a
// preference does not write it back or play a haptic pulse.
void SettingsToggle::Init(Settings* settings, bool startStatus) {
    _settings = Ref<Settings>(settings);
    _toggledOn = startStatus;
    Show(startStatus, false);
}

void SettingsToggle::Toggle() {
    if (_toggledOn) {
        ToggleOff();
    } else {
        ToggleOn();
    }
}

// Does nothing when already on, so the panel hears of real changes only. The new state is stored
// before the panel is told, so a handler that reads the switch sees the new value.
void SettingsToggle::ToggleOn() {
    if (_toggledOn) return;
    Show(true, true);
    _toggledOn = true;
    if (Settings* s = _settings.Get()) s->ToggleChanged(*this, true);
}

void SettingsToggle::ToggleOff() {
    if (!_toggledOn) return;
    Show(false, true);
    _toggledOn = false;
    if (Settings* s = _settings.Get()) s->ToggleChanged(*this, false);
}

// Draws the state given in the argument, not _toggledOn, which the callers may not have updated
// yet. The knob sits at plus or minus _toggleXOffset: with an offset of 20 it goes to x = 20 for
// on and x = -20 for off.
void SettingsToggle::Show(bool on, bool animate) {
    const Color color = on ? _toggleOnColor : _toggleOffColor;
    const glm::vec3 knobAt(on ? _toggleXOffset : -_toggleXOffset, 0, 0);
    if (Image* track = _toggleBackground.Get()) {
        // A running tween is stopped first; otherwise quick clicks would leave two tweens pulling
        // the colour towards different ends.
        Tween::Kill(track);
        if (animate && _toggleTweenDuration > 0) {
            Tween::To<Color>(
                track, [track] { return track->GetColor(); }, [track](Color c) { track->SetColor(c); }, color,
                _toggleTweenDuration)
                .SetUnscaled();
        } else {
            track->SetColor(color);
        }
    }
    if (Image* knob = _toggle.Get()) {
        Transform& t = knob->GetTransform();
        Tween::Kill(&t);
        if (animate && _toggleTweenDuration > 0) {
            Tween::LocalMove(t, knobAt, _toggleTweenDuration).SetUnscaled().SetEase(Ease::OutCubic);
        } else {
            t.SetLocalPosition(knobAt);
        }
        const SpriteRef& sprite = on ? _toggleOnSprite : _toggleOffSprite;
        // An unset sprite leaves the knob's present picture in place, so a switch may work with
        // colour and position alone.
        if (sprite) knob->SetSprite(sprite);
    }
}

// ---- the panel ----

void Settings::Describe(TypeBuilder<Settings>& t) {
    t.Field("_backgroundButton", &Settings::_backgroundButton);
    t.Field("_privacyPoliciesButton", &Settings::_privacyPoliciesButton);
    t.Field("_privacySettingsButton", &Settings::_privacySettingsButton);
    t.Field("_dataSettingsButton", &Settings::_dataSettingsButton);
    t.Field("_hapticsButton", &Settings::_hapticsButton);
    t.Field("_buttonsParent", &Settings::_buttonsParent);
    t.Field("_popupBackground", &Settings::_popupBackground);
    t.Field("_stopTimeScale", &Settings::_stopTimeScale);
    t.Field("_fadeDuration", &Settings::_fadeDuration).Min(0);
    t.Field("_privacyPoliciesURL", &Settings::_privacyPoliciesURL);
    t.Field("_ySpacing", &Settings::_ySpacing);
    t.Field("_opened", &Settings::_opened);
    t.Field("_saveTimeScale", &Settings::_saveTimeScale);
}

void Settings::OnCreate() {
    // CreationStep subscribes to the buttons, so a second run would make each click call its
    // handler twice.
    if (_bound) return;
    _bound = true;
    CreationStep();
}

// Leaves the panel hidden and deaf to input, with its buttons bound and haptics set from the
// preferences. KVSettings calls this from its own CreationStep.
void Settings::CreationStep() {
    _canvasGroup = Ref<UIGroup>(Owner().GetComponent<UIGroup>());
    if (UIGroup* group = _canvasGroup.Get()) {
        group->SetInteractable(false);
        group->SetBlocksInput(false);
    }
    // The handlers hold a Ref and test it, so a click that arrives after the panel is gone does
    // nothing.
    Ref<Settings> self(this);
    auto bind = [&](const Ref<Button>& button, void (Settings::*handler)()) {
        if (Button* b = button.Get())
            b->OnClick.Subscribe([self, handler] {
                if (self) (self.Get()->*handler)();
            });
    };
    bind(_backgroundButton, &Settings::Close);
    bind(_privacyPoliciesButton, &Settings::PrivacyPoliciesCallback);
    bind(_privacySettingsButton, &Settings::PrivacySettingsCallback);
    bind(_dataSettingsButton, &Settings::DataSettingsCallback);

    Engine& engine = GetEngine();
    // A missing key reads as 1, so haptics are on until the player turns them off.
    const bool haptics = engine.Prefs().GetInt(kHapticsKey, 1) > 0;
    if (SettingsToggle* toggle = _hapticsButton.Get()) toggle->Init(this, haptics);
    HapticsOf(engine).SetEnabled(haptics);
    if (UIGroup* group = _canvasGroup.Get()) group->SetAlpha(0);
}

void Settings::OnStart() {
    UpdateButtonPositions();
}

// Stacks the active buttons in child order, centred on y = -49, and fits the frame around them.
// With 3 buttons and a spacing of 100 they land at 51, -49 and -149, and the frame becomes 100 *
// 3.5 + 196 = 546 high. Run it again whenever a button is shown or hidden.
void Settings::UpdateButtonPositions() {
    // Must come before the column is collected, so the hidden data button takes up no row. It is
    // only ever switched off here, not on again.
    if (!IsDataSettingNeeded())
        if (Button* data = _dataSettingsButton.Get()) data->Owner().SetActive(false);
    RectTransform* parent = _buttonsParent.Get();
    if (!parent) return;
    std::vector<SceneObject*> column;
    for (Transform* child : parent->Children())
        if (child->Owner().ActiveSelf() && child->Owner().GetComponent<Button>())
            column.push_back(&child->Owner());
    const float n = static_cast<float>(column.size());
    const float s = _ySpacing;
    for (std::size_t i = 0; i < column.size(); ++i) {
        const float y = -49.0f - s * (static_cast<float>(i) + 0.5f - n / 2.0f);
        if (auto* rect = dynamic_cast<RectTransform*>(&column[i]->GetTransform())) {
            rect->SetAnchoredPosition(glm::vec2(0, y));
        } else {
            column[i]->GetTransform().SetLocalPosition(glm::vec3(0, y, 0));
        }
    }
    if (RectTransform* frame = _popupBackground.Get())
        frame->SetSizeDelta(glm::vec2(frame->SizeDelta().x, s * (n + 0.5f) + 196.0f));
}

// Starts the fade from the present alpha, so reopening during a closing fade does not jump. Input
// is accepted at once, before the fade has finished.
void Settings::Open() {
    // Without this a second call would save the already stopped time scale of 0, and Close would
    // then leave the game frozen.
    if (_opened) return;
    UpdateButtonPositions();
    if (UIGroup* group = _canvasGroup.Get()) {
        Tween::Kill(group);
        Tween::To<float>(
            group, [group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); }, 1.0f,
            _fadeDuration)
            .SetUnscaled();
        group->SetInteractable(true);
        group->SetBlocksInput(true);
    }
    if (RectTransform* column = _buttonsParent.Get()) {
        Transform& t = column->GetTransform();
        Tween::Kill(&t);
        t.SetLocalScale(glm::vec3(0.5f));
        Tween::Scale(t, 1.0f, _fadeDuration).SetUnscaled().SetEase(Ease::OutBounce);
    }
    _opened = true;
    if (_stopTimeScale) {
        _saveTimeScale = Time::TimeScale();
        Time::SetTimeScale(0);
    }
}

// The mirror of Open. Input is cut off at once, so the fading panel takes no more taps. The early
// return keeps a call on a closed panel from overwriting the time scale with an old saved value.
void Settings::Close() {
    if (!_opened) return;
    if (UIGroup* group = _canvasGroup.Get()) {
        Tween::Kill(group);
        Tween::To<float>(
            group, [group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); }, 0.0f,
            _fadeDuration)
            .SetUnscaled();
        group->SetInteractable(false);
        group->SetBlocksInput(false);
    }
    _opened = false;
    if (_stopTimeScale) Time::SetTimeScale(_saveTimeScale);
}

// The base panel has no use for the data button, so UpdateButtonPositions hides it.
bool Settings::IsDataSettingNeeded() {
    return false;
}

void Settings::PrivacyPoliciesCallback() {
    // The address is designer data; only a web page is handed to the browser.
    if (IsWebAddress(_privacyPoliciesURL)) {
        GetEngine().GetModule<Services>().Browser().OpenUrl(_privacyPoliciesURL);
    } else {
        Log::Warning("Settings : the privacy policy address is not an http or https address; nothing opened");
    }
    Close();
}

void Settings::PrivacySettingsCallback() {
    Close();
}

void Settings::DataSettingsCallback() {
    UpdateButtonPositions();
    Close();
}

// Tells switches apart by address; a switch the panel does not know is ignored.
void Settings::ToggleChanged(SettingsToggle& toggle, bool status) {
    if (&toggle == _hapticsButton.Get()) ToggleHapticsCallback(status);
}

// Stores and applies the choice; turning haptics on also gives the player a sample of two pulses,
// 0.05 seconds apart. The service is enabled before the first pulse is requested.
void Settings::ToggleHapticsCallback(bool status) {
    Engine& engine = GetEngine();
    engine.Prefs().SetInt(kHapticsKey, status ? 1 : 0);
    HapticsOf(engine).SetEnabled(status);
    if (!status) return;
    HapticsOf(engine).Play(HapticKind::RigidImpact);
    // Real time: the panel may have stopped the game clock.
    Ref<Settings> self(this);
    // The panel is passed as a parameter, not captured: parameters are copied into the coroutine's
    // frame, while captures would die with this temporary lambda before the wait is over.
    StartRoutine([](Ref<Settings> self) -> Routine {
        co_await WaitRealtime(kSecondPulseDelay);
        if (self) self->SetHaptic();
    }(self));
}

void Settings::SetHaptic() {
    IHaptics& haptics = HapticsOf(GetEngine());
    haptics.SetEnabled(true);
    haptics.Play(HapticKind::RigidImpact);
}

}  // namespace mw::BaseTemplate

namespace mw {

namespace {
constexpr const char* kSoundKey = "allow_sound";
constexpr const char* kMusicKey = "allow_music";
}  // namespace

void KVSettings::Describe(TypeBuilder<KVSettings>& t) {
    t.Field("_restoreButton", &KVSettings::_restoreButton);
    t.Field("_showRestoreButton", &KVSettings::_showRestoreButton);
    t.Field("_soundButton", &KVSettings::_soundButton);
    t.Field("_musicButton", &KVSettings::_musicButton);
}

// Reads both choices from the store, where a missing key counts as on, so callers must save a
// change before calling this. It uses no member of the panel.
void KVSettings::ApplySoundPreferences(Engine& engine) {
    Audio& audio = engine.GetModule<Audio>();
    audio.SetEffectsEnabled(engine.Prefs().GetInt(kSoundKey, 1) > 0);
    audio.SetMusicEnabled(engine.Prefs().GetInt(kMusicKey, 1) > 0);
}

void KVSettings::CreationStep() {
    if (Button* restore = _restoreButton.Get()) {
        // Set before OnStart lays out the column, so a hidden restore button in that column is not
        // given a row.
        restore->Owner().SetActive(_showRestoreButton);
        Ref<KVSettings> self(this);
        restore->OnClick.Subscribe([self] {
            if (self) self->RestoreButtonCallback();
        });
    }
    // The base step comes after the restore button is set up and before the sound and music
    // switches are loaded; it also handles the haptics switch.
    Settings::CreationStep();
    Engine& engine = GetEngine();
    ApplySoundPreferences(engine);
    if (BaseTemplate::SettingsToggle* t = _soundButton.Get())
        t->Init(this, engine.Prefs().GetInt(kSoundKey, 1) > 0);
    if (BaseTemplate::SettingsToggle* t = _musicButton.Get())
        t->Init(this, engine.Prefs().GetInt(kMusicKey, 1) > 0);
}

// Sound and music share the ending, which applies the values just saved. Other switches go to the
// base panel and return early, since they leave the audio settings unchanged.
void KVSettings::ToggleChanged(BaseTemplate::SettingsToggle& toggle, bool status) {
    Engine& engine = GetEngine();
    if (&toggle == _soundButton.Get()) {
        engine.Prefs().SetInt(kSoundKey, status ? 1 : 0);
    } else if (&toggle == _musicButton.Get()) {
        engine.Prefs().SetInt(kMusicKey, status ? 1 : 0);
    } else {
        Settings::ToggleChanged(toggle, status);
        return;
    }
    ApplySoundPreferences(engine);
}

// Closes the panel as soon as the game leaves the GAME state; having no state manager counts as
// having left it. Close returns at once when the panel is shut, so asking on each step costs
// little.
void KVSettings::OnPhysicsStep() {
    auto* states = BaseTemplate::GlobalStateManager::Instance();
    if (!states || states->CurrentGameState != BaseTemplate::GameState::GAME) Close();
}

void KVSettings::PrivacySettingsCallback() {
    GetEngine().GetModule<Services>().PublisherSdk().ShowPrivacySettings();
    Close();
}

void KVSettings::DataSettingsCallback() {
    GetEngine().GetModule<Services>().PublisherSdk().RequestTrackingAuthorization();
    // Asks again whether authorization is required, so a button that is no longer needed
    // disappears. Open does the same, so a later change in the answer shows at the next opening.
    UpdateButtonPositions();
    Close();
}

bool KVSettings::IsDataSettingNeeded() {
    return GetEngine().GetModule<Services>().PublisherSdk().IsTrackingAuthorizationRequired();
}

// The panel closes without waiting for the result. The callback may therefore come much later,
// which is why it holds a Ref and tests it.
void KVSettings::RestoreButtonCallback() {
    if (IPurchases* store = FindPartner<IPurchases>()) {
        Ref<KVSettings> self(this);
        store->RestorePurchases([self](bool succes) {
            if (self) self->RestoreCallback(succes);
        });
    } else {
        Log::Warning("KVSettings : no purchase manager in the scene; nothing to restore");
    }
    Close();
}

// A failed restore changes nothing. After a successful one the No-Ads panel, if there is one, is
// told to bring back its own purchase.
void KVSettings::RestoreCallback(bool succes) {
    if (!succes) return;
    if (INoAdsPanel* noAds = FindPartner<INoAdsPanel>()) noAds->RestoreNoAds();
}

}  // namespace mw
