#pragma once
// The GL entry points: epoxy's loader on the desktop; in the browser, WebGL 2 through emscripten's
// OpenGL ES 3.0 headers (the renderer keeps to the calls both have).
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
