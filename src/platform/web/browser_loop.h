#pragma once
// The game in a browser page (web build only). The browser owns the frame loop: it calls one frame
// per animation frame, so the engine outlives main(). The page tells the game when it is hidden or
// shown (`mw_page_visibility`), which suspends and resumes it as a lost window focus does on the
// desktop.
#include <memory>

#include "platform/app/app_options.h"

namespace mw {

class Engine;

// Opens the page canvas's WebGL 2 context and hands the engine to the browser's frame loop, then
// returns. False, with an error line, when the browser gives no WebGL 2 context.
bool RunInBrowser(std::unique_ptr<Engine> engine, const AppOptions& options);

}  // namespace mw
