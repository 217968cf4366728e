#pragma once
// Roles of the ads manager, which the monetisation area implements.
#include <functional>
#include <string_view>

#include "framework/roles/role_ref.h"

namespace mw {

// The ads manager's interstitial.
class IInterstitialAds {
  public:
    virtual ~IInterstitialAds() = default;
    // True when the interstitial will be shown; `onDone` then runs once when it closes. False when
    // it is refused at once, and then `onDone` is never called.
    virtual bool ShowIS(std::function<void(bool)> onDone, std::string_view source) = 0;
};

}  // namespace mw
