#pragma once
// SystemBrowser: opens http and https addresses with the desktop's opener (xdg-open), started
// directly from an argument vector, never through a shell. The launcher is injectable so that tests
// never start a browser.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/browser.h"

namespace mw {

class EventRecorder;

// True for an absolute http or https address with a host, made only of printable ASCII, not
// starting with '-'. Otherwise false, with the reason in `why` when given.
bool IsOpenableUrl(std::string_view url, std::string* why = nullptr);

// Starts argv[0] (looked up in PATH) with argv, without a shell and without waiting for it. False
// when it could not be started, or when there is no desktop session to show a browser in.
bool SpawnDesktopOpener(const std::vector<std::string>& argv);

class SystemBrowser final : public IBrowser {
  public:
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    // `recorder` may be null (and must otherwise outlive the browser).
    explicit SystemBrowser(EventRecorder* recorder = nullptr, Launcher launcher = SpawnDesktopOpener)
        : _recorder(recorder), _launcher(std::move(launcher)) {}

    bool OpenUrl(std::string_view url) override;
    void SetLauncher(Launcher launcher) { _launcher = std::move(launcher); }

  private:
    EventRecorder* _recorder;
    Launcher _launcher;
};

}  // namespace mw
