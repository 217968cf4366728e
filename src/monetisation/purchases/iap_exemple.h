#pragma once
// IAPExemple: the developer's screen for checking the store set-up: buys a test non-consumable and
// a test consumable, opens the No-Ads panel, restores purchases, and logs what the store answers.
// Lives in its own developer scene (scenes/dev_iap), outside the player's build order.
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"

namespace mw {
class Button;
}

namespace mw::BaseTemplate {

class IAPManager;

class IAPExemple : public Component {
    MW_COMPONENT(IAPExemple, Component)

  public:
    static void Describe(TypeBuilder<IAPExemple>& t);

    void OnStart() override;
    void OnDestroyed() override;

    // Designer values.
    Ref<Button> NonConsumableButton;
    Ref<Button> ConsumableButton;
    Ref<Button> NoAdsButton;
    Ref<Button> RestoreIAPButton;

  private:
    Ref<IAPManager> _store;
    SubscriptionId _bought = 0, _notBought = 0;
};

}  // namespace mw::BaseTemplate
