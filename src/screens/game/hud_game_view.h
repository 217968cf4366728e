#pragma once
// HudGameView: what the template's two in-game screens share (CustomizableGameView and its twin
// PuzzleGameView): the level label, the retry button and the onboarding hand. The twins differ only
// in the label of a bonus level.
#include <string>

#include "platform/core/ref.h"
#include "screens/base/game_view.h"

namespace mw {
class Button;
class Image;
class Label;
}  // namespace mw

namespace mw::BaseTemplate {

class HudGameView : public GameView {
    MW_COMPONENT(HudGameView, GameView)

  public:
    static void Describe(TypeBuilder<HudGameView>& t);

    // Writes the level label, then the View's Init.
    void Init() override;
    // Binds the retry button and applies the three show switches.
    void OnStart() override;
    // ComputeInput, then the fade.
    void OnFrame() override;
    // Reloads the active scene (synchronously, at the start of the next frame).
    virtual void OnRetry();
    // Hides the onboarding hand for good at the first press of the primary pointer while this screen
    // is displayed.
    virtual void ComputeInput();

    // Designer values.
    bool _showRetryButton = true;
    Ref<Button> _retryButton;
    bool _showCurrentLevel = true;
    Ref<Label> _levelLabel;
    std::string _levelPrefix = "LEVEL ";
    bool _showOnBoardingHand = true;
    Ref<Image> _onBoardingHandImage;  // may be absent

  protected:
    // "BONUS LEVEL" on a bonus level instead of the prefix and number.
    virtual bool LabelsBonusLevel() const = 0;

  private:
    bool _handDismissed = false;
};

}  // namespace mw::BaseTemplate
