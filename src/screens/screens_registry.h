#pragma once
// Registration of the screens' types and automation-driver commands.
namespace mw {

// The template's base screens and in-game screens, KVGameView and UIValidationFeedback.
void RegisterScreenTypes();
// "read_hud": what the in-game screen shows (moves, slots, combo, loss display).
void RegisterScreenCommands();

}  // namespace mw
