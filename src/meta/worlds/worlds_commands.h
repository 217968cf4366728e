#pragma once
namespace mw {

// "read_worlds": the worlds' mode, the current world and gauge, each world's marks.
void RegisterWorldCommands();

}  // namespace mw
