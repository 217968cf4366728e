// The real executable under a short automation script: one JSON answer a line.
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/executable_runner.h"

namespace mw::test {
namespace {

// Hands each line to RunScript as a JSON string holding the raw text, unparsed, so that comments,
// blank lines and malformed requests can be part of a script.
ExecutableRun RunText(const TempDir& dir, const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return RunScript(dir, lines);
}

TEST(AutomationDriverTest, AnswersAShortScriptAndKeepsPreferences) {
    TempDir dir;
    const ExecutableRun run = RunText(dir, R"({"cmd": "scene", "id": 1}
{"cmd": "set_pref", "key": "LEVEL_ID", "int": 4}
{"cmd": "get_pref", "key": "LEVEL_ID"}
{"cmd": "get_pref", "key": "LEVEL_ID", "type": "string"}
# comments and blank lines are skipped

{"cmd": "advance", "frames": 30}
{"cmd": "advance", "seconds": 0.25}
{"cmd": "write_field", "path": "Entry", "component": "Transform", "field": "position", "value": [1, 2, 3]}
{"cmd": "read_field", "path": "Entry", "component": "Transform", "field": "position"}
{"cmd": "list_objects"}
{"cmd": "read_field", "path": "Nobody", "component": "Transform"}
{"cmd": "teleport"}
this is not json
{"cmd": "quit"}
{"cmd": "scene"}
)");
    ASSERT_EQ(run.exitCode, 0);
    // Fourteen lines ask for something, counting the one that is not JSON; the comment and the
    // blank line get no answer and so do not shift the indexes below. The scene request after quit
    // is the one left unanswered.
    ASSERT_EQ(run.lines.size(), 13u);  // quit answers, then nothing more runs
    const auto& a = run.lines;
    EXPECT_EQ(a[0]["id"], 1);
    EXPECT_EQ(a[0]["scene"]["name"], "entry");
    EXPECT_EQ(a[0]["scene"]["buildIndex"], 0);
    EXPECT_EQ(a[2]["value"], 4);
    EXPECT_EQ(a[3]["value"], "");  // read with another type: the default
    // One loading frame and 30 more make 31. The next advance of 0.25 s adds 15 frames at 60 a
    // second, which gives the 46 below.
    EXPECT_EQ(a[4]["frame"], 31);  // the entry load ran one frame before the script
    // Still in the entry scene: the publisher SDK, ready after 1 s, has the first level loaded.
    EXPECT_EQ(a[5]["frame"], 46);
    EXPECT_EQ(a[7]["value"], nlohmann::json({1.0, 2.0, 3.0}));
    EXPECT_EQ(a[8]["objects"][0]["path"], "Entry");
    EXPECT_FALSE(a[9]["ok"]);
    EXPECT_NE(a[9]["error"].get<std::string>().find("Nobody"), std::string::npos);
    // An unknown command and a line that is not JSON each take one answer and leave the run going,
    // or the quit after them would not be reached.
    EXPECT_FALSE(a[10]["ok"]);
    EXPECT_FALSE(a[11]["ok"]);
    EXPECT_TRUE(a[11]["error"].get<std::string>().starts_with("not JSON"));

    // Preferences were written on quit: a second run reads them back.
    const ExecutableRun again = RunText(dir, R"({"cmd": "get_pref", "key": "LEVEL_ID"})");
    // The second process shares nothing with the first but the directory, so the 4 has to come
    // from the files kept there.
    ASSERT_EQ(again.lines.size(), 1u);
    EXPECT_EQ(again.lines[0]["value"], 4);
}

TEST(AutomationDriverTest, HeadlessRunStopsAfterTheGivenFrames) {
    TempDir dir;
    EXPECT_EQ(RunExecutable("--headless --frames 10 --data-dir " + (dir.Path() / "data").string()).exitCode,
              0);
    EXPECT_NE(RunExecutable("--frames nope").exitCode, 0);
}

TEST(AutomationDriverTest, CommandLinesThatWouldRunForeverOrMisleadAreRefused) {
    TempDir dir;
    const std::string data = " --headless --data-dir " + (dir.Path() / "data").string();
    // Used by the last case below, whose command line is valid: the run gets past its arguments
    // and fails later, on a build without scenes, with 1 instead of 2.
    dir.Write("assets/build.json", R"({"scenes": []})");
    // Exit code 2 is expected where the command line itself is refused. NaN is a case of its own
    // because it compares false with both ends of a range, and the 20-digit frame count does not
    // fit in 64 bits. A directory as the script is listed beside a missing file because on Linux
    // it can be opened for reading and fails only at the first read.
    const struct {
        std::string args;
        int exitCode;
    } cases[] = {
        {"--seconds nan" + data, 2},
        {"--seconds 1e300" + data, 2},
        {"--seconds -1" + data, 2},
        {"--frames 99999999999999999999" + data, 2},
        {"--frames 2.5" + data, 2},
        {"--script " + dir.Path().string() + data, 2},
        {"--script " + (dir.Path() / "none.jsonl").string() + data, 2},
        {"--headless --frames 1 --data-dir \"\"", 2},
        {"--frames 1 --assets " + (dir.Path() / "assets").string() + data, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(RunExecutable(c.args).exitCode, c.exitCode) << c.args;
}

}  // namespace
}  // namespace mw::test
