#pragma once
// CurrencyPanel: the coin counter. It shows the game manager's displayed coins and lets them catch
// up with the stored coins in small steps, so every credit or debit is seen counting. Whoever pays
// or spends coins changes the stored value only (AddCoins here, or the game manager's SetCurrency);
// the displayed value belongs to the game manager and is shared by every panel of the scene.
//
// A count run starts when the two differ: its step is timeInterval x |difference| / animDuration
// (at least 1), taken at once and then every timeInterval seconds (game clock). A credit arriving
// during a run is caught up by the same run at the same step.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class Label;
class RectTransform;
class CoinsTranslateAnim;

class CurrencyPanel : public Component {
    MW_COMPONENT(CurrencyPanel, Component)

  public:
    static void Describe(TypeBuilder<CurrencyPanel>& t);

    // Credits (or, negative, debits) the stored coins; with `flight`, its coins fly here first. The
    // counter then counts on its own. Without a game manager nothing is stored (logged).
    static void AddCoins(int amount, CoinsTranslateAnim* flight = nullptr);
    // The first panel of the scene, or nullptr.
    static CurrencyPanel* Find();

    void OnStart() override;
    void OnFrame() override;

    // What the counter shows now.
    int ShownValue() const { return _shown; }
    bool Updating() const { return updating; }
    int AmountPerInterval() const { return amountPerInterval; }

    // Designer values.
    Ref<RectTransform> CoinTranslationTarget;
    Ref<Label> _currencyText;
    float animDuration = 1;      // seconds of a count run
    float timeInterval = 0.05f;  // seconds between two steps

  private:
    void Show(int value);

    bool hasToUpdate = false;
    bool updating = false;
    int amountPerInterval = 1;
    float elapsedTime = 0;
    int _shown = 0;
};

}  // namespace mw
