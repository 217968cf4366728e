#pragma once
// Shared by the GL side of the engine (render/, devgui/): builds a shader program from vertex and
// fragment sources that follow `header` (the #version line and precision). Needs a current context.
// 0, with one error line naming `owner`, when a stage does not compile or the program does not link.
#include "platform/gl/gl_api.h"

#include <string>

namespace mw {

GLuint LinkShaderProgram(const std::string& header, const char* vertexSource, const char* fragmentSource,
                         const char* owner);

}  // namespace mw
