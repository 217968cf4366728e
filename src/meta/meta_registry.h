#pragma once
// Registration of the meta game's types and automation-driver commands.
namespace mw {

void RegisterMetaTypes();
// "read_inventory", "unlock_item", "select_item", "read_worlds" (see docs/automation.md).
void RegisterMetaCommands();

}  // namespace mw
