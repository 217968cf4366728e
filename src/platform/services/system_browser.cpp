/*
 * Checks an address, then hands it to a launcher as an argument vector. OpenUrl is the entry:
 * IsOpenableUrl must accept the address before the launcher sees it, and both outcomes go to the
 * recorder when there is one. The default launcher, SpawnDesktopOpener, starts a child process
 * without waiting for it, or opens a tab in Emscripten builds. Process ids are remembered between
 * calls so that finished children can be collected later.
 */
#include "platform/services/system_browser.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/services/event_recorder.h"

// POSIX leaves this declaration to the program. Passing it on gives the child the game's
// environment, including the display variables.
extern char** environ;

namespace mw {
namespace {

constexpr std::size_t kMaxUrlLength = 2048;

bool IsSchemeChar(char c, bool first) {
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return alpha;
    return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Only `a` is folded, so `b` must be given in lower case: "HTTP" matches "http", but not the other
// way round.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Children that have exited are collected so that they do not linger as zombies.
void ReapExitedChildren(std::vector<pid_t>& children) {
    std::erase_if(children, [](pid_t pid) {
        int status = 0;
        // WNOHANG answers 0 while the child still runs. Its pid means it was collected, and -1
        // that there is nothing to wait for; both drop the entry.
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

}  // namespace

bool IsOpenableUrl(std::string_view url, std::string* why) {
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (url.empty()) return refuse("empty address");
    if (url.size() > kMaxUrlLength) return refuse("address too long");
    // A command-line program could take a leading '-' for an option.
    if (url.front() == '-') return refuse("address starts with '-'");
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        // Only 0x21 to 0x7e pass, so international addresses must arrive already percent-encoded
        // or in punycode.
        if (u <= 0x20 || u >= 0x7f) return refuse("address holds spaces, control or non-ASCII characters");
    }
    // The first colon ends the scheme, so "localhost:80" is read as scheme "localhost" and refused
    // further down.
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return refuse("address has no scheme");
    const std::string_view scheme = url.substr(0, colon);
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (!IsSchemeChar(scheme[i], i == 0)) return refuse("malformed scheme");
    if (!EqualsIgnoreCase(scheme, "http") && !EqualsIgnoreCase(scheme, "https"))
        return refuse("only http and https addresses are opened");
    const std::string_view rest = url.substr(colon + 1);
    if (rest.size() < 3 || rest.substr(0, 2) != "//") return refuse("address has no host");
    const char hostStart = rest[2];
    if (hostStart == '/' || hostStart == '?' || hostStart == '#') return refuse("address has no host");
    return true;
}

bool SpawnDesktopOpener(const std::vector<std::string>& argv) {
    static std::vector<pid_t> children;
    ReapExitedChildren(children);
    if (argv.empty()) return false;
#ifdef __EMSCRIPTEN__
    // In a browser page the address (checked by the caller) opens in a new tab, cut off from the game's.
    if (argv.size() != 2) return false;
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); }, argv[1].c_str());
    return true;
#endif
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Either an X11 or a Wayland display will do; a variable set to an empty string counts as
    // unset.
    if ((!display || !*display) && (!wayland || !*wayland)) {
        Log::Warning("SystemBrowser : no desktop session to open a browser in");
        return false;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow from argv, which outlives the call. The cast only satisfies the C
    // signature, and the list must end with a null pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // The error comes back as the return value, not in errno. Success means the child started, not
    // that a page opened.
    const int err = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (err != 0) {
        Log::Error(std::string("SystemBrowser : cannot start ") + argv[0] + " (" + std::strerror(err) + ")");
        return false;
    }
    children.push_back(pid);
    return true;
}

bool SystemBrowser::OpenUrl(std::string_view url) {
    std::string why;
    if (!IsOpenableUrl(url, &why)) {
        // The address itself is not logged: it may be anything, including terminal escapes.
        Log::Warning("SystemBrowser : refused to open an address: " + why);
        if (_recorder) _recorder->Record({{"event", "refused"}, {"reason", why}});
        return false;
    }
    // Recorded before launching, so an "open" event does not prove that the launcher succeeded.
    if (_recorder) _recorder->Record({{"event", "open"}, {"url", url}});
    // Calling an empty std::function would throw.
    if (!_launcher) return false;
    // The address stays one argument, so characters such as '&' and ';' have no shell meaning.
    return _launcher({"xdg-open", std::string(url)});
}

}  // namespace mw
