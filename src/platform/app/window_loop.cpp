#include "platform/app/window_loop.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace mw {

bool RunWindowed(Engine& engine, const AppOptions& options) {
    Log::Warning("Application : no window support in this build; running headless");
    return false;
}

bool TakeScreenshot(Engine& engine, const std::string& file) {
    Log::Error("Application : screenshots need the renderer; none written to " + file);
    return false;
}

}  // namespace mw
