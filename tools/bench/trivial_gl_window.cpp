// The start-up benchmark's yardstick: the least a windowed SDL2 + OpenGL program does before its
// first frame (video up, a window of the game's size, a GL 3.3 core context, one cleared frame
// swapped), then a cleared frame each sixtieth of a second until --seconds S. It reports as the
// game does under --report-startup, so startup_bench can set the game against it.
//
// With --draw it also draws one shaded triangle over the window in every frame (a gradient, as a
// splash screen would): the least a program that shows anything but a clear pays. On a GL that runs
// on the CPU that is the driver's code generator starting in the process for the first draw, which a
// clear never needs; the benchmark reports both, so that share of the game's start has a figure.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/app/process_figures.h"

int main(int argc, char** argv) {
    double seconds = 0;
    bool draw = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--draw") == 0) draw = true;
    }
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
    GLuint program = 0, vao = 0;
    if (draw) {
        const char* vs =
            "#version 330 core\n"
            "out float vT;\n"
            "void main() {\n"
            "    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));\n"
            "    vT = p.y * 0.5 + 0.5;\n"
            "    gl_Position = vec4(p, 0.0, 1.0);\n"
            "}\n";
        const char* fs =
            "#version 330 core\n"
            "in float vT;\n"
            "out vec4 color;\n"
            "void main() { color = mix(vec4(1.0, 0.87, 0.92, 1.0), vec4(0.72, 0.81, 1.0, 1.0), vT); }\n";
        const auto stage = [](GLenum type, const char* source) {
            const GLuint s = glCreateShader(type);
            glShaderSource(s, 1, &source, nullptr);
            glCompileShader(s);
            return s;
        };
        const GLuint v = stage(GL_VERTEX_SHADER, vs), f = stage(GL_FRAGMENT_SHADER, fs);
        program = glCreateProgram();
        glAttachShader(program, v);
        glAttachShader(program, f);
        glLinkProgram(program);
        glDeleteShader(v);
        glDeleteShader(f);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            std::fprintf(stderr, "trivial_gl_window: the triangle's program does not link\n");
            return 1;
        }
        // The least such a program holds: the GLSL compiler's built-ins go once the program links.
        if (epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility"))
            glReleaseShaderCompiler();
        glGenVertexArrays(1, &vao);
    }
    const auto frame = [&] {
        glClearColor(0.2f, 0.3f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (draw) {
            glUseProgram(program);
            glBindVertexArray(vao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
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
    if (draw) {
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
