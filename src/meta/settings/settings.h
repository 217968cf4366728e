#pragma once
// The settings pop-up over a level: switches for sound, music and vibration, and a column of link
// buttons (privacy policy, privacy settings, data authorisation, restore purchases). `Settings`
// lays the column out, opens and closes the panel and keeps the haptics choice; `KVSettings` joins
// the publisher SDK and the store and closes the panel whenever play is not in progress. The in-game
// screen opens it through ISettingsPanel; while it is open the puzzle leaves the pace alone and, with
// `_stopTimeScale`, the game clock stands still. Main thread.
#include <string>

#include "framework/roles/meta_panel_roles.h"
#include "framework/state/mono_singleton.h"
#include "platform/core/color.h"
#include "platform/core/ref.h"
#include "platform/ui/sprite.h"

namespace mw {
class Button;
class Image;
class RectTransform;
class Transform;
class UIGroup;
}  // namespace mw

namespace mw::BaseTemplate {

class Settings;

// An on/off switch: a coloured track and a knob that slides to the side of the state.
class SettingsToggle : public Component {
    MW_COMPONENT(SettingsToggle, Component)

  public:
    static void Describe(TypeBuilder<SettingsToggle>& t);
    void OnCreate() override;

    // Shows `startStatus` at once, without telling the panel.
    void Init(Settings* settings, bool startStatus);
    void Toggle();
    void ToggleOn();
    void ToggleOff();
    bool ToggledOn() const { return _toggledOn; }
    void SetToggledOn(bool on) { on ? ToggleOn() : ToggleOff(); }

    Ref<Button> _button;
    Ref<Image> _toggleBackground;
    Ref<Image> _toggle;
    Color _toggleOnColor{0, 0, 1, 1};
    Color _toggleOffColor{0.5f, 0.5f, 0.5f, 1};
    SpriteRef _toggleOnSprite;
    SpriteRef _toggleOffSprite;
    bool _toggledOn = false;
    float _toggleTweenDuration = 0.35f;
    float _toggleXOffset = 64;
    Ref<Settings> _settings;

  private:
    void Show(bool on, bool animate);
    bool _bound = false;
};

class Settings : public MonoSingleton<Settings>, public ISettingsPanel {
    MW_COMPONENT(Settings, MonoSingleton<Settings>)

  public:
    static void Describe(TypeBuilder<Settings>& t);

    void OnCreate() override;
    void OnStart() override;

    virtual void UpdateButtonPositions();
    void Open() override;
    virtual void Close();
    bool Opened() const override { return _opened; }
    virtual bool IsDataSettingNeeded();
    virtual void PrivacyPoliciesCallback();
    virtual void PrivacySettingsCallback();
    virtual void DataSettingsCallback();
    virtual void ToggleHapticsCallback(bool status);
    // A switch changed; the haptics switch goes to ToggleHapticsCallback.
    virtual void ToggleChanged(SettingsToggle& toggle, bool status);
    void SetHaptic();

    Ref<Button> _backgroundButton;
    Ref<Button> _privacyPoliciesButton;
    Ref<Button> _privacySettingsButton;
    Ref<Button> _dataSettingsButton;
    Ref<SettingsToggle> _hapticsButton;
    Ref<RectTransform> _buttonsParent;
    Ref<RectTransform> _popupBackground;
    bool _stopTimeScale = false;
    float _fadeDuration = 0.5f;
    std::string _privacyPoliciesURL;
    float _ySpacing = 128;
    bool _opened = false;
    float _saveTimeScale = 1;
    Ref<UIGroup> _canvasGroup;

  protected:
    // Subclasses bind their own buttons here, before the base binds its.
    virtual void CreationStep();
    bool _bound = false;
};

}  // namespace mw::BaseTemplate

namespace mw {

// The game's settings: the publisher SDK behind the privacy and data buttons, restoring purchases,
// the sound and music switches ("allow_sound", "allow_music") and closing outside play.
class KVSettings : public BaseTemplate::Settings {
    MW_COMPONENT(KVSettings, BaseTemplate::Settings)

  public:
    static void Describe(TypeBuilder<KVSettings>& t);

    void OnPhysicsStep() override;
    void PrivacySettingsCallback() override;
    void DataSettingsCallback() override;
    bool IsDataSettingNeeded() override;
    void ToggleChanged(BaseTemplate::SettingsToggle& toggle, bool status) override;
    virtual void RestoreButtonCallback();
    void RestoreCallback(bool succes);

    Ref<Button> _restoreButton;
    // The stores expect a way back to a purchase on a new device, so the button is offered unless a
    // build turns it off.
    bool _showRestoreButton = true;
    Ref<BaseTemplate::SettingsToggle> _soundButton;
    Ref<BaseTemplate::SettingsToggle> _musicButton;

    // The preferences of the two sound switches (1 on, 0 off; on when absent), applied to the engine's
    // Audio module at every scene creation.
    static void ApplySoundPreferences(Engine& engine);

  protected:
    void CreationStep() override;
};

}  // namespace mw
