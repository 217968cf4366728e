// The start-up benchmark's yardstick: the least a windowed SDL2 + OpenGL program does before its
// first frame (video up, a window of the game's size, a GL 3.3 core context, one cleared frame
// swapped), then a cleared frame each sixtieth of a second until --seconds S. It reports as the
// game does under --report-startup, so startup_bench can set the game against it.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/app/process_figures.h"

int main(int argc, char** argv) {
    double seconds = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    if (!(x && *x) && !(w && *w)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "trivial_gl_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    // The game's window: 450 x 975 points, resizable, high-DPI.
    SDL_Window* window = SDL_CreateWindow(
        "trivial", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 975,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "trivial_gl_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(1);
    const auto frame = [&] {
        glClearColor(0.2f, 0.3f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    };
    frame();
    glFinish();
    std::printf("Startup : first frame presented: %s\n", mw::ProcessFigures().c_str());
    std::fflush(stdout);
    const Uint64 start = SDL_GetTicks64();
    while (static_cast<double>(SDL_GetTicks64() - start) < seconds * 1000) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        frame();
        SDL_Delay(16);
    }
    std::printf("Startup : run ends: %s\n", mw::ProcessFigures().c_str());
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
