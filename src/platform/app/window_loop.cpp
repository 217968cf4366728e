#include "platform/app/window_loop.h"

#include <SDL.h>

#include <algorithm>

#include "platform/app/app_focus.h"
#include "platform/app/frame_composer.h"
#include "platform/app/process_figures.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/gl/gl_api.h"
#include "platform/input/input.h"
#include "platform/render/capture.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "platform/render/window.h"
#include "platform/services/services.h"

namespace mw {
namespace {

// A press on a simulated service screen (a video, a dialog) goes to it, not to the game.
bool ServiceScreenTakes(Engine& engine, const SDL_Event& e, const Window& window) {
    Services* services = engine.FindModule<Services>();
    if (!services || !services->BlocksInput()) return false;
    const glm::vec2 size(window.DrawableSize());
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        const float scale = window.PixelScale();
        services->HandlePress({e.button.x * scale, size.y - e.button.y * scale}, size);
        return true;
    }
    if (e.type == SDL_FINGERDOWN) {
        services->HandlePress({e.tfinger.x * size.x, (1 - e.tfinger.y) * size.y}, size);
        return true;
    }
    return e.type == SDL_MOUSEBUTTONUP || e.type == SDL_FINGERUP || e.type == SDL_MOUSEMOTION ||
           e.type == SDL_FINGERMOTION;
}

}  // namespace

void RouteInputEvent(Engine& engine, const void* sdlEvent, const Window& window) {
    if (!ServiceScreenTakes(engine, *static_cast<const SDL_Event*>(sdlEvent), window))
        Input::HandleSdlEvent(sdlEvent);
}

bool RunWindowed(Engine& engine, const AppOptions& options) {
    Window window;
    if (!window.Open()) return false;
    Renderer& renderer = engine.GetModule<Renderer>();
    renderer.AttachWindow(&window);
    engine.GetModule<FrameComposer>();  // the canvas and service screens the renderer draws
    engine.SetRendering(true);

    FramePacer pacer;
    long frames = 0;
    double elapsed = 0;
    bool open = true;
    while (open && !engine.QuitRequested()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) open = false;
            if (e.type == SDL_WINDOWEVENT) {
                const auto id = e.window.event;
                if (id == SDL_WINDOWEVENT_FOCUS_LOST || id == SDL_WINDOWEVENT_MINIMIZED)
                    SetAppFocused(engine, false);
                if (id == SDL_WINDOWEVENT_FOCUS_GAINED || id == SDL_WINDOWEVENT_RESTORED)
                    SetAppFocused(engine, true);
            }
            RouteInputEvent(engine, &e, window);
        }
        // Real time drives a windowed run; a long stall (a dragged window) counts as one slow frame.
        double dt = pacer.Wait(engine.GetClocks().targetFrameRate);
        dt = dt <= 0 ? 1.0 / 60.0 : std::min(dt, 0.1);
        if (engine.Suspended()) continue;
        engine.Tick(dt);
        ++frames;
        if (frames == 1) {
            if (options.reportStartup) {
                // Presented means drawn: a software GL may still be rasterising when the swap returns.
                glFinish();
                Log::Info("Startup : first frame presented: " + ProcessFigures());
            }
            // Opening a sound device can take a tenth of a second (a sound server answering, or not);
            // the first frame is on screen meanwhile, and what was asked to play before is picked up.
            engine.GetModule<Audio>().OpenDevice();
        }
        elapsed += dt;
        if ((options.frames && frames >= *options.frames) || (options.seconds && elapsed >= *options.seconds))
            break;
    }
    if (options.reportStartup) Log::Info("Startup : run ends: " + ProcessFigures());
    if (!options.screenshot.empty()) TakeScreenshot(engine, options.screenshot);
    engine.SetRendering(false);
    renderer.AttachWindow(nullptr);
    return true;
}

bool TakeScreenshot(Engine& engine, const std::string& file) {
    engine.GetModule<FrameComposer>().Compose();
    if (!Capture::Screenshot(engine, file)) {
        Log::Error("Application : no screenshot written to " + file);
        return false;
    }
    Log::Info("Application : screenshot written to " + file);
    return true;
}

}  // namespace mw
