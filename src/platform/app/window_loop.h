#pragma once
// The windowed frame loop and frame capture, over the renderer.
#include <string>

#include "platform/app/app_options.h"

namespace mw {

class Engine;
class Window;

// Runs frames in a window until it closes, the game quits or --frames/--seconds run out. False
// (and nothing run) when no window can be opened; the caller then plays headless.
bool RunWindowed(Engine& engine, const AppOptions& options);

// Gives one SDL event to the simulated service screen that is up (a video, a dialog), else to the
// input module.
void RouteInputEvent(Engine& engine, const void* sdlEvent, const Window& window);

// Renders the current frame (off-screen when there is no window) to a PNG file.
bool TakeScreenshot(Engine& engine, const std::string& file);

}  // namespace mw
