#pragma once
// What the settings panel registers with the engine; called by the game's registry and by tests.
namespace mw {

// Settings, KVSettings, SettingsToggle.
void RegisterSettingsTypes();
// Driver commands "read_settings", "set_setting", "press_setting".
void RegisterSettingsCommands();

}  // namespace mw
