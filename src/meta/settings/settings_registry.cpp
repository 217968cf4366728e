/*
 * Gives the driver text commands to read and work the settings panel of the running scene, and
 * registers the panel's component types. Each command looks the live panel up afresh, turns a name
 * from its arguments into a switch or button, and acts through that control's own toggle or click,
 * so the usual callbacks run. Bad arguments, unknown names and a scene without a panel end in
 * CommandError.
 */
#include "meta/settings/settings_registry.h"

#include <string>

#include "meta/settings/settings.h"
#include "platform/core/command_table.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry_impl.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_group.h"

namespace mw {

namespace {

// Fetched on each call and not kept, so a command works on the panel of the current scene. The
// throw lets callers use the reference without a null check.
BaseTemplate::Settings& Panel() {
    BaseTemplate::Settings* panel = BaseTemplate::Settings::Instance();
    if (!panel) throw CommandError("no settings panel in the scene");
    return *panel;
}

// Null when the scene's panel is a plain Settings without the game's additions; still throws when
// there is no panel at all.
KVSettings* GamePanel() {
    return dynamic_cast<KVSettings*>(&Panel());
}

// Two kinds of failure: an unknown name throws, while a known switch that this panel lacks comes
// back null and is left to the caller.
BaseTemplate::SettingsToggle* ToggleNamed(const std::string& name) {
    KVSettings* game = GamePanel();
    if (name == "haptics") return Panel()._hapticsButton.Get();
    if (name == "sound") return game ? game->_soundButton.Get() : nullptr;
    if (name == "music") return game ? game->_musicButton.Get() : nullptr;
    throw CommandError("unknown switch \"" + name + "\" (haptics, sound, music)");
}

Button* ButtonNamed(const std::string& name) {
    BaseTemplate::Settings& panel = Panel();
    if (name == "background") return panel._backgroundButton.Get();
    if (name == "privacy_policy") return panel._privacyPoliciesButton.Get();
    if (name == "privacy_settings") return panel._privacySettingsButton.Get();
    if (name == "data_settings") return panel._dataSettingsButton.Get();
    if (name == "restore") {
        KVSettings* game = GamePanel();
        return game ? game->_restoreButton.Get() : nullptr;
    }
    throw CommandError("unknown button \"" + name +
                       "\" (background, privacy_policy, privacy_settings, data_settings, restore)");
}

// Looks only at whether the object and its parents are active; the panel's fade is reported
// separately as alpha.
bool Shown(const Button* button) {
    return button && button->Owner().ActiveInHierarchy();
}

}  // namespace

void RegisterSettingsTypes() {
    RegisterTypes<BaseTemplate::SettingsToggle, BaseTemplate::Settings, KVSettings>();
}

void RegisterSettingsCommands() {
    CommandTable& commands = CommandTable::Global();
    commands.Add(
        "read_settings", "the settings panel: opened, alpha, the switches and which buttons are shown",
        [](Engine&, const nlohmann::json&) -> nlohmann::json {
            BaseTemplate::Settings& panel = Panel();
            nlohmann::json switches = nlohmann::json::object();
            // A switch the panel lacks is left out of the result, whereas a missing button in the
            // loop below is still listed, as false.
            for (const char* name : {"haptics", "sound", "music"})
                if (const BaseTemplate::SettingsToggle* t = ToggleNamed(name))
                    switches[name] = t->ToggledOn();
            nlohmann::json buttons = nlohmann::json::object();
            for (const char* name : {"privacy_policy", "privacy_settings", "data_settings", "restore"})
                buttons[name] = Shown(ButtonNamed(name));
            const UIGroup* group = panel._canvasGroup.Get();
            return {{"opened", panel.Opened()},
                    {"alpha", group ? group->Alpha() : 0.0f},
                    {"switches", switches},
                    {"buttons", buttons}};
        });
    commands.Add("set_setting",
                 "{\"name\": haptics|sound|music, \"on\": bool}: flips a settings switch as a tap would",
                 [](Engine&, const nlohmann::json& args) -> nlohmann::json {
                     // The type checks come before the get calls, so a wrong argument gives a
                     // readable command error instead of a JSON exception.
                     if (!args.contains("name") || !args["name"].is_string() || !args.contains("on") ||
                         !args["on"].is_boolean())
                         throw CommandError("set_setting needs \"name\" (string) and \"on\" (bool)");
                     BaseTemplate::SettingsToggle* toggle = ToggleNamed(args["name"].get<std::string>());
                     if (!toggle) throw CommandError("this panel has no such switch");
                     toggle->SetToggledOn(args["on"].get<bool>());
                     // Answers with the state read back from the switch, not with the requested
                     // value.
                     return {{"on", toggle->ToggledOn()}};
                 });
    commands.Add("press_setting",
                 "{\"button\": open|background|privacy_policy|privacy_settings|data_settings|restore}: "
                 "opens the panel or presses one of its buttons",
                 [](Engine&, const nlohmann::json& args) -> nlohmann::json {
                     if (!args.contains("button") || !args["button"].is_string())
                         throw CommandError("press_setting needs \"button\" (string)");
                     const std::string name = args["button"].get<std::string>();
                     BaseTemplate::Settings& panel = Panel();
                     if (name == "open") {
                         panel.Open();
                     } else {
                         Button* button = ButtonNamed(name);
                         // Covers a missing button as well as an inactive one, so the click below
                         // never meets a null pointer.
                         if (!Shown(button)) throw CommandError("the button \"" + name + "\" is not shown");
                         button->Click();
                     }
                     return {{"opened", panel.Opened()}};
                 });
}

}  // namespace mw
