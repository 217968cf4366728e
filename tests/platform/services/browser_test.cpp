/*
 * Checks which addresses may be passed to the desktop and how the opener program is started.
 * OpenUrl filters the address and then hands an argument vector to a launcher; one test swaps in a
 * lambda to see that vector, and the next runs the real SpawnDesktopOpener with a harmless
 * command. The last two tests change environment variables of the whole process and put them back,
 * so they must not run beside threads that use the environment.
 */
#include "platform/services/system_browser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <string>
#include <vector>

#include "platform/core/log.h"

namespace mw::test {
namespace {

TEST(SystemBrowser, OnlyHttpAndHttpsAddressesAreOpenable) {
    struct Case {
        const char* url;
        bool ok;
    };
    // The rows pin the rules: the scheme is matched without regard to case, "://" and a host must
    // follow it, and spaces, control characters, 0x7f and non-ASCII bytes are refused, while the
    // encoded form %20 passes. A leading dash is refused as well, since a program could read such
    // an argument as an option.
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a?b=c#d", true},
        {"https://example.com/%20space", true},
        {"", false},
        {"example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"httpx://example.com", false},
        {"https:example.com", false},
        {"https:///path", false},
        {"-https://example.com", false},
        {"--help", false},
        {"https://example.com/a b", false},
        {"https://example.com/\x1b[31m", false},
        {"https://example.com/\n", false},
        {"https://exa\x7fmple.com", false},
        {"https://ex\xc3\xa4mple.com", false},
        {" https://example.com", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsOpenableUrl(c.url), c.ok) << c.url;
    // The prefix is 20 characters, so this address is 3020 long and fails on length alone; its
    // characters are all acceptable.
    EXPECT_FALSE(IsOpenableUrl("https://example.com/" + std::string(3000, 'a')));
}

TEST(SystemBrowser, StartsTheOpenerFromAnArgumentVectorAndRefusesTheRest) {
    std::vector<std::vector<std::string>> launched;
    SystemBrowser browser(nullptr, [&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    LogCapture log;
    // The spaces cause this refusal, not the semicolon: the address accepted further down contains
    // ';' and "$(" but no space or control character.
    EXPECT_FALSE(browser.OpenUrl("https://example.com/privacy?x=1; rm -rf ~"));
    EXPECT_FALSE(browser.OpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(browser.OpenUrl("https://example.com/$(reboot)\n"));
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(log.Count(LogLevel::Warning, "SystemBrowser : refused"), 3u);
    EXPECT_EQ(log.Count("passwd"), 0u) << "refused addresses are not echoed";
    EXPECT_TRUE(browser.OpenUrl("https://example.com/privacy;$(reboot)"));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "https://example.com/privacy;$(reboot)"}))
        << "shell characters reach the opener as one argument, never a shell";
}

}  // namespace
}  // namespace mw::test

namespace mw::test {
namespace {

TEST(SystemBrowser, DefaultLauncherPassesArgumentsWithoutAShell) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("mw_spawn_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const char* oldDisplay = std::getenv("DISPLAY");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = oldDisplay ? oldDisplay : "";
    ::setenv("DISPLAY", ":mw-test", 1);
    // A harmless program stands in for the opener: with a shell, the ';' would create "second".
    const std::filesystem::path odd = dir / "first;touch second";
    // DISPLAY is set to a made-up value so that the launcher's desktop session check passes on a
    // machine without one; touch itself does not use it.
    const bool started = SpawnDesktopOpener({"touch", odd.string()});
    // Restored before the ASSERT below, which would leave the test early on failure and keep the
    // changed value for later tests.
    if (oldDisplay)
        ::setenv("DISPLAY", saved.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
    ASSERT_TRUE(started);
    // The launcher may return before the program has finished, so the file is polled for up to 200
    // times 10 ms, about two seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(odd); ++i) ::usleep(10000);
    EXPECT_TRUE(std::filesystem::exists(odd));
    EXPECT_FALSE(std::filesystem::exists(dir / "second"));
    // A shell would have run "touch second" in the working directory, so that place is checked as
    // well as the test folder.
    EXPECT_FALSE(std::filesystem::exists("second"));
    std::filesystem::remove_all(dir);
}

TEST(SystemBrowser, DefaultLauncherRefusesWithoutADesktopSession) {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const std::string savedD = d ? d : "", savedW = w ? w : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    LogCapture log;
    EXPECT_FALSE(SpawnDesktopOpener({"xdg-open", "https://example.com"}));
    // Restored only if it was set before; setting it to an empty text instead would not be the
    // same as leaving it unset.
    if (d) ::setenv("DISPLAY", savedD.c_str(), 1);
    if (w) ::setenv("WAYLAND_DISPLAY", savedW.c_str(), 1);
    EXPECT_TRUE(log.Contains("no desktop session"));
}

}  // namespace
}  // namespace mw::test
