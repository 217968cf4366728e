#pragma once
namespace mw {

// "read_unlock_progress" and "press_second_panel": the skin-unlock panel and the alternate offers.
void RegisterSecondPanelCommands();

}  // namespace mw
