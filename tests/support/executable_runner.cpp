/*
 * Starts the built program through a shell pipe, reads its standard output to the end, then takes
 * the exit code and keeps the lines that are JSON. A scripted run first writes its commands to a
 * file in the test's folder, then goes the same way.
 */
#include "support/executable_runner.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/engine_fixture.h"

namespace mw::test {

ExecutableRun RunExecutable(const std::string& args) {
    ExecutableRun run;
    FILE* pipe = popen((std::string(MW_EXECUTABLE) + " " + args + " 2>/dev/null").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buf{};
    while (std::size_t n = fread(buf.data(), 1, buf.size(), pipe)) run.out.append(buf.data(), n);
    run.exitCode = WEXITSTATUS(pclose(pipe));
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // With exceptions off, a line that is not JSON comes back discarded and stays in `out`
        // alone.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) run.lines.push_back(std::move(j));
    }
    return run;
}

ExecutableRun RunScript(const TempDir& dir, const std::vector<nlohmann::json>& script, const std::string& extraArgs) {
    const auto scriptFile = dir.Path() / "script.jsonl";
    {
        std::ofstream out(scriptFile);
        // A string goes out raw, since dump() would put it in quotes.
        for (const auto& line : script) out << (line.is_string() ? line.get<std::string>() : line.dump()) << "\n";
    }
    return RunExecutable("--headless --data-dir " + (dir.Path() / "data").string() + " --script " +
                         scriptFile.string() + " " + extraArgs);
}

}  // namespace mw::test
