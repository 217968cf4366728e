#pragma once

namespace mw {

// Adds the automation driver's clock commands to CommandTable::Global():
//   "set_time_scale" {"value": 2}  -> {"value": 2}       (a finite number >= 0; next frame on)
//   "read_time_scale"              -> {"value": scale}
//   "read_clocks"                  -> {"now", "unscaledNow", "frameCount", "delta", "unscaledDelta",
//   "timeScale"}
void RegisterTimeCommands();

}  // namespace mw
