#pragma once
// KVSuccesView: the game's success screen. On top of the configurable screen: the retry by video
// (with fewer than three stars), the review request at two fixed levels, the world gauge, and the
// continue rules (ignored while an ad plays, presses 0.3 s apart, the end-of-level interstitial when
// "Interstitials" is 0, continue at once when it is refused).
#include "platform/core/ref.h"
#include "platform/services/review.h"
#include "screens/success/customizable_succes_view.h"

namespace mw {
class Button;
class Image;
}  // namespace mw

namespace mw {

class KVSuccesView : public BaseTemplate::CustomizableSuccesView {
    MW_COMPONENT(KVSuccesView, BaseTemplate::CustomizableSuccesView)

  public:
    static void Describe(TypeBuilder<KVSuccesView>& t);
    static constexpr int kReviewLevels[] = {4, 21};
    static constexpr int kNoInterstitialLevels[] = {3, 20};

    // The scene's success screen when it is this one.
    static KVSuccesView* Instance();

    void OnCreate() override;
    void OnStart() override;
    void Show(bool isInstant) override;
    void OnContinueButton() override;
    // A replay is over whichever way the screen is left.
    void PrepareToLeave() override;

    void SetBonusAlternateScreen() { UseAlternativeSecondScreen(_bonusLevelAtlernate.Get()); }
    void SetWorldAlternateScreen() { UseAlternativeSecondScreen(_worldsAtlernate.Get()); }
    void OnRetry();
    bool RetryShown() const;

    // Designer values.
    Ref<Button> RetryButton;
    Ref<Image> RetryRVSprite;  // the video mark on the retry button

  private:
    void ContinueToNext();

    bool _retryBound = false;
    ReviewTicket _playReviewInfo;
};

}  // namespace mw
