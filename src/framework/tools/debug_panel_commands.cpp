/*
 * Exposes the tuning panel as three JSON commands: one lists categories and fields, one writes a
 * field, one opens, closes or switches tabs. The handlers first fetch the panel singleton through
 * RequirePanel and report a bad request by throwing CommandError. Writes go through the panel's
 * widgets, so the widgets' own checks decide whether a value is accepted.
 */
#include <nlohmann/json.hpp>

#include "framework/framework_registry.h"
#include "framework/tools/level_variables_debug_panel.h"
#include "platform/core/command_table.h"
#include "platform/core/engine.h"

namespace mw {

namespace {

using BaseTemplate::DebugPanelField;
using BaseTemplate::LevelVariablesDebugPanel;
using nlohmann::json;

// Turns the lookup's nullptr into a command error, so the handlers can use the reference
// unchecked.
LevelVariablesDebugPanel& RequirePanel() {
    LevelVariablesDebugPanel* panel = LevelVariablesDebugPanel::Instance();
    if (!panel) throw CommandError("no LevelVariablesDebugPanel in the loaded scenes");
    return *panel;
}

json Describe(const DebugPanelField& f) {
    json out = {{"name", f.FieldName()}, {"type", f.TypeLabel()}, {"value", f.ValueJson()}};
    // A widget not bound to a field has no min or max entry; a bound field without a limit reports
    // null for it.
    if (const FieldInfo* info = f.Field()) {
        out["min"] = info->tags.min ? json(*info->tags.min) : json(nullptr);
        out["max"] = info->tags.max ? json(*info->tags.max) : json(nullptr);
    }
    return out;
}

json ListLevelVars(Engine&, const json&) {
    LevelVariablesDebugPanel& panel = RequirePanel();
    json categories = json::array();
    for (const auto& c : panel.Categories()) {
        json fields = json::array();
        for (const auto& f : c->fields) fields.push_back(Describe(*f));
        categories.push_back({{"category", c->name}, {"fields", fields}});
    }
    return {{"open", panel.IsOpened()},
            {"tab", panel.OpenedCategory()},
            {"step", panel.StepValue()},
            {"categories", categories}};
}

json WriteLevelVar(Engine&, const json& request) {
    LevelVariablesDebugPanel& panel = RequirePanel();
    const auto name = Arg<std::string>(request, "field");
    DebugPanelField* field = panel.FindField(name);
    if (!field) throw CommandError("no tuning field \"" + name + "\"");
    bool written = false;
    // When a request carries both keys, "text" wins and "value" is ignored.
    if (request.contains("text")) {
        written = field->WriteText(Arg<std::string>(request, "text"));
    } else if (request.contains("value")) {
        written = field->Write(request["value"]);
    } else {
        throw CommandError("give \"value\" or \"text\"");
    }
    if (!written)
        throw CommandError("\"" + name + "\" refused the value (wrong type, not a number or out of range)");
    // Read back from the field instead of echoing the request.
    return {{"value", field->ValueJson()}};
}

json ToggleLevelVarsPanel(Engine&, const json& request) {
    LevelVariablesDebugPanel& panel = RequirePanel();
    // Handled first: an unknown tab throws before TogglePanel is reached.
    if (request.contains("tab") && !panel.OpenCategory(Arg<std::string>(request, "tab")))
        throw CommandError("no tab \"" + Arg<std::string>(request, "tab") + "\"");
    // Without "open" the default is the opposite of the present state, so the command toggles.
    // With it, the panel is toggled only on a difference, so sending true twice leaves it open.
    const bool wanted = Arg<bool>(request, "open", !panel.IsOpened());
    if (wanted != panel.IsOpened()) panel.TogglePanel();
    return {{"open", panel.IsOpened()}, {"tab", panel.OpenedCategory()}};
}

}  // namespace

void RegisterToolCommands() {
    CommandTable& table = CommandTable::Global();
    table.Add("list_level_vars",
              "the tuning panel: open, tab, step, and per category its fields (name, type, value, min, max)",
              ListLevelVars);
    table.Add(
        "write_level_var",
        "{\"field\": \"TimeScale\", \"value\": 2 | \"text\": \"2.5\"}: writes a tuning field through its "
        "widget (bounds apply) -> the value as stored",
        WriteLevelVar);
    table.Add("toggle_level_vars_panel",
              "{\"open\"?: bool, \"tab\"?: category}: opens or closes the tuning panel",
              ToggleLevelVarsPanel);
}

}  // namespace mw
