/*
 * Makes the shown coin count chase the stored one. Each frame compares the two values held by the
 * game manager, and a difference starts or continues a run of fixed steps until they meet. Credits
 * touch only the stored value, so the frame update is what makes them visible.
 */
#include "screens/rewards/currency_panel.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "framework/game_manager/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "screens/rewards/coins_translate_anim.h"

namespace mw {

using BaseTemplate::GameManager;

void CurrencyPanel::Describe(TypeBuilder<CurrencyPanel>& t) {
    t.Field("CoinTranslationTarget", &CurrencyPanel::CoinTranslationTarget);
    t.Field("_currencyText", &CurrencyPanel::_currencyText);
    t.Field("animDuration", &CurrencyPanel::animDuration).Min(0.01f);
    t.Field("timeInterval", &CurrencyPanel::timeInterval).Min(0.001f);
}

void CurrencyPanel::AddCoins(int amount, CoinsTranslateAnim* flight) {
    GameManager* gm = GameManager::Instance();
    if (!gm) {
        Log::Error("CurrencyPanel : no game manager; " + std::to_string(amount) + " coins not stored");
        return;
    }
    // Debits and zero amounts never start a flight.
    if (flight && amount > 0) flight->PlayAnim(amount);
    gm->SetCurrency(gm->Currency() + amount);
}

CurrencyPanel* CurrencyPanel::Find() {
    Engine* engine = Engine::Current();
    return engine ? engine->FindAny<CurrencyPanel>() : nullptr;
}

void CurrencyPanel::Show(int value) {
    _shown = value;
    if (Label* label = _currencyText.Get()) label->SetText(std::to_string(value));
}

void CurrencyPanel::OnStart() {
    if (GameManager* gm = GameManager::Instance()) Show(gm->Currency());
}

void CurrencyPanel::OnFrame() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const int stored = gm->Currency();
    int displayed = gm->DisplayedCurrency();
    const int d = stored - displayed;
    hasToUpdate = d != 0;
    if (d == 0) {
        // The displayed value is shared, so another panel may have finished the count; this label
        // then still has to be redrawn.
        if (_shown != stored) Show(stored);
        updating = false;
        return;
    }
    if (!updating) {
        updating = true;
        // With the defaults, a difference of 500 gives steps of 25, so 20 steps. A difference of
        // 10 gives 0.5, which floors to 0 and is raised to 1, as a step of 0 would never finish.
        const int step =
            static_cast<int>(std::floor(timeInterval * std::abs(static_cast<double>(d)) / animDuration));
        amountPerInterval = step < 1 ? 1 : step;
        // Starting with a full interval makes the first step happen in this same frame.
        elapsedTime = timeInterval;
    } else {
        elapsedTime += static_cast<float>(Time::DeltaTime());
    }
    if (elapsedTime >= timeInterval) {
        elapsedTime = 0;
        // Clamping to the stored value stops the last step from overshooting. The direction is
        // taken afresh each frame, so a debit during a run can turn the count around.
        displayed = d > 0 ? std::min(stored, displayed + amountPerInterval)
                          : std::max(stored, displayed - amountPerInterval);
        gm->SetDisplayedCurrency(displayed);
        Show(displayed);
    }
}

}  // namespace mw
