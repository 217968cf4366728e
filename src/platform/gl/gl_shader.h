#pragma once
// Shared by the GL side of the engine (render/, devgui/): builds a shader program from vertex and
// fragment sources that follow `header` (the #version line and precision). Needs a current context.
// 0, with one error line naming `owner`, when a stage does not compile or the program does not link.
//
// With a program cache folder set (the windowed game's, under the user's cache folder), a program
// linked once is kept there as the driver's binary and loaded from it on later starts: a GL's
// shader compiler is costly the first time it runs in a process (a software GL spends about 7 ms
// and 6 MB on it even when its own shader cache holds the result), and a start whose programs are
// all kept never runs it. A binary the driver refuses (another driver, a damaged file) is compiled
// again and replaced.
#include "platform/gl/gl_api.h"

#include <filesystem>
#include <string>

namespace mw {

GLuint LinkShaderProgram(const std::string& header, const char* vertexSource, const char* fragmentSource,
                         const char* owner);

// Empty (the default: tests, headless runs) keeps no binaries.
void SetProgramCacheFolder(const std::filesystem::path& folder);
const std::filesystem::path& ProgramCacheFolder();
// Writes the binaries of the programs linked since the last call (a renderer calls it between
// frames, after the first: files are not written while the first frame waits). Returns how many.
int SaveNewProgramBinaries();
// Lets the driver free its shader compiler if it ran since the last call (a renderer calls it
// between frames): mesa's holds its built-in functions, about 6.5 MB, until told, and making them
// again costs the next compile a few ms, once a frame that compiles.
void ReleaseIdleShaderCompiler();
// Where the windowed game keeps its cache: $XDG_CACHE_HOME/<name>, else ~/.cache/<name>; empty
// when neither is set.
std::filesystem::path DefaultCacheFolder(const std::string& name);

}  // namespace mw
