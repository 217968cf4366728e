// Screenshot names from automation requests stay under the working folder.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/render/capture.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

namespace fs = std::filesystem;

TEST(CapturePathTest, RefusesNamesThatWouldWriteAnotherFileOrLeaveTheFolder) {
    TempDir root, outside;
    fs::create_directories(root.Path() / "shots");
    // A link inside the root that leads out of it: "link/escaped.png" looks local by name, so the
    // check has to resolve links.
    fs::create_directory_symlink(outside.Path(), root.Path() / "link");
    // The link's target does not exist, so a plain existence test would miss it, yet writing
    // through it would create a file outside the root.
    fs::create_symlink(outside.Path() / "missing.png", root.Path() / "dangling.png");
    // The 15-character name ends in ".png", but a C file call would stop at its null byte and open
    // this file.
    root.Write("victim.txt", "keep me");
    const struct {
        std::string name;
        bool accepted;
    } cases[] = {
        {"shots/frame.png", true},   {"frame.png", true},     {std::string("victim.txt\0.png", 15), false},
        {"link/escaped.png", false}, {"dangling.png", false}, {"../frame.png", false},
        {"/tmp/frame.png", false},   {"frame.txt", false},
    };
    for (const auto& c : cases) {
        // A fresh capture per case makes the count of exactly one error belong to this name.
        LogCapture log;
        const auto path = Capture::SafeOutputPath(c.name, root.Path());
        EXPECT_EQ(path.has_value(), c.accepted) << c.name;
        if (path)
            EXPECT_EQ(*path, fs::canonical(root.Path()) / c.name);
        else
            EXPECT_EQ(log.Count(LogLevel::Error, "Capture : refused file"), 1u) << c.name;
    }
}

}  // namespace
}  // namespace mw::test
