#pragma once
// Runs the real marbleway executable from a test and collects what it prints.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mw::test {

class TempDir;

struct ExecutableRun {
    int exitCode = -1;
    std::string out;                    // standard output
    std::vector<nlohmann::json> lines;  // standard output lines that parse as JSON
};

// `args` are appended to the executable's path; standard error goes to /dev/null.
ExecutableRun RunExecutable(const std::string& args);

// A headless run under an automation script (one command a line) with `dir`/data as its data folder.
ExecutableRun RunScript(const TempDir& dir, const std::vector<nlohmann::json>& script,
                        const std::string& extraArgs = "");

}  // namespace mw::test
