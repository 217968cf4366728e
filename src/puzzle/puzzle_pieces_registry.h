#pragma once
// Registration of the puzzle pieces: marbles, spawners and buttons, stops, switches and bumpers.
namespace mw {

// Component and asset types (MarbleColor, Marble, CoinMarble, MarbleSpawner, MarbleDetector,
// ButtonBoard, EmitterButton, MarbleStop, MarbleStopPusher, MarbleSwitch, Bumper).
void RegisterPuzzlePieceTypes();
// Automation driver commands: "press_color", "read_stops", "read_marbles".
void RegisterPuzzlePieceCommands();

}  // namespace mw
