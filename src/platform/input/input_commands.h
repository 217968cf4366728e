#pragma once
namespace mw {
// Adds the pointer and key commands to CommandTable::Global(): "tap", "hold", "pointer_down",
// "pointer_up", "pointer_move", "press_ui", "press_collider", "key_down", "key_up", "type_text".
void RegisterInputCommands();
}  // namespace mw
