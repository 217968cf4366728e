/*
 * Exposes the overlays to automation through two commands, one that turns the recorded items into
 * JSON and one that queues a button press by text.
 */
#include <nlohmann/json.hpp>

#include "platform/core/command_table.h"
#include "platform/devgui/dev_gui.h"

namespace mw {
namespace {
const char* KindName(DevGuiItemKind k) {
    switch (k) {
        case DevGuiItemKind::Box:
            return "box";
        case DevGuiItemKind::Label:
            return "label";
        case DevGuiItemKind::Button:
            return "button";
    }
    // Reached only for a value outside the enum, so the function still returns a string.
    return "label";
}
}  // namespace

void RegisterDevGuiCommands() {
    CommandTable& t = CommandTable::Global();
    t.Add("devgui_items", "the developer overlay items of the last frame",
          [](Engine&, const nlohmann::json&) -> nlohmann::json {
              auto items = nlohmann::json::array();
              // When the current frame has recorded nothing, the reply holds an empty array.
              for (const DevGuiItem& i : DevGui::LastFrameItems())
                  items.push_back({{"kind", KindName(i.kind)},
                                   {"text", i.text},
                                   {"rect", {i.rect.x, i.rect.y, i.rect.width, i.rect.height}},
                                   {"pressed", i.pressed}});
              return {{"items", items}};
          });
    t.Add("devgui_press", "{text}: the developer button with this text answers true in the next frame",
          [](Engine&, const nlohmann::json& req) -> nlohmann::json {
              // This only queues the press, so the empty reply does not tell whether such a button
              // exists.
              DevGui::PressButton(Arg<std::string>(req, "text"));
              return nlohmann::json::object();
          });
}

}  // namespace mw
