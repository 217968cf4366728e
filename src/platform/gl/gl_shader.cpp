#include "platform/gl/gl_shader.h"

#include "platform/core/log.h"

namespace mw {
namespace {

GLuint Compile(GLenum type, const std::string& source, const char* owner) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string(owner) + " : shader does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint LinkShaderProgram(const std::string& header, const char* vertexSource, const char* fragmentSource,
                         const char* owner) {
    GLuint v = Compile(GL_VERTEX_SHADER, header + vertexSource, owner);
    GLuint f = Compile(GL_FRAGMENT_SHADER, header + fragmentSource, owner);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error(std::string(owner) + " : shader does not link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace mw
