#pragma once
// Backgrounding, as phone games handle it: when the window loses focus or is minimised the game
// is suspended (no clock moves), preferences are flushed and sound pauses; regaining focus resumes
// play where it was.
namespace mw {

class Engine;

// `focused` false suspends, true resumes. Repeated calls with the same value do nothing.
void SetAppFocused(Engine& engine, bool focused);
// set_focus, for tests and scripts.
void RegisterFocusCommands();

}  // namespace mw
