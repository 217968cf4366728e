#pragma once
// Registration of the level props: rides, triggered animations, shakers, movers, pulsers, rotators,
// the lock part, the canvas follower, touch picking and feedback, the developer hooks, the per-level
// choosers, and the board-assembly aids.
namespace mw {

void RegisterPropTypes();
// Automation driver commands: "read_props" (rides, starters, lock parts, movers, pulsers, shakers).
void RegisterPropCommands();

}  // namespace mw
