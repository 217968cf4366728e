#pragma once
// IBrowser: opens a web address in the system browser. Main thread only.
#include <string_view>

namespace mw {

class IBrowser {
  public:
    virtual ~IBrowser() = default;
    // True when the browser was started. Only http and https addresses are opened; anything else is
    // refused with a log line.
    virtual bool OpenUrl(std::string_view url) = 0;
};

}  // namespace mw
