#pragma once
// The success screen's second-panel slot. After the first continue the screen opens either its own
// second panel, filled by an IWinScreenUnlock (the skin-unlock progress), or an alternative screen
// (IAlternativeSecondWinScreen: the bonus-level offer, the new-world announcement). Both are
// components under the success screen, set in its fields; the screen finds them by these faces.
namespace mw {

class IWinScreenUnlock {
  public:
    virtual ~IWinScreenUnlock() = default;
    // Index of the next object to unlock, -1 when nothing is left (the second panel is then skipped).
    virtual int GetNextObjectIndex() = 0;
    // Fills the second panel; called as it opens.
    virtual void Setup() = 0;
};

class IAlternativeSecondWinScreen {
  public:
    virtual ~IAlternativeSecondWinScreen() = default;
    // Replaces the second panel; it ends the screen itself (the success screen's Continue or
    // OnContinueButton).
    virtual void Show() = 0;
};

}  // namespace mw
