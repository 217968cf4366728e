#pragma once
namespace mw {

// Adds the automation driver's physics commands: "read_body", "set_gravity", "read_gravity".
void RegisterPhysicsCommands();

}  // namespace mw
