#pragma once
// CustomizableFailureView: the game's failure screen. A header (failure word and a wobbling emoji)
// fades in after its delay, then the optional score and reward groups; the continue button (or the
// rewarded-video group) fades in at once but only acts once the header is visible, and continue
// replays the level. A screen without a header never continues.
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/time/routine.h"
#include "platform/tween/tween.h"
#include "screens/base/failure_view.h"

namespace mw {
class Label;
class SceneObject;
class UIGroup;
class CoinsTranslateAnim;
}  // namespace mw

namespace mw::BaseTemplate {

class CustomizableFailureView : public FailureView, public IFailureScreenSwitches {
    MW_COMPONENT(CustomizableFailureView, FailureView)

  public:
    static void Describe(TypeBuilder<CustomizableFailureView>& t);

    void Show(bool isInstant) override;
    void OnContinueButton() override;
    void OnDestroyed() override;
    void CompleteShowTweens();
    void ChangeShowVariables(bool header, bool score, bool reward, bool rv) override;

    int ShownReward() const { return _shownReward; }
    // The emoji shown (index into _emojis), -1 before Show.
    int EmojiIndex() const { return _emojiIndex; }

    // Designer values.
    Ref<Label> _levelLabel;
    std::string _levelCompletedPrefix = "LEVEL ";
    std::string _levelCompletedSufix = " FAILED";
    bool _showHeaderGroup = false;
    Ref<UIGroup> _HeaderGroup;
    float _headerGroupDelayBefore = 2;
    float _headerGroupApparitionDuration = 0.5f;
    Ref<Label> _failMessageImage;  // the failure word
    std::vector<std::string> _failWords;
    Ref<SceneObject> _emojiImage;           // holder the emoji wobbles on
    std::vector<Ref<SceneObject>> _emojis;  // drawn faces; one is shown
    Ref<UIGroup> _continueButtonGroup;
    float _continueGroupApparitionDuration = 0.5f;
    Ref<SceneObject> _skipAnimationsCollider;
    bool _showScoreGroup = false;
    Ref<UIGroup> _scoreGroup;
    float _scoreGroupDelayBefore = 2;
    float _scoreGroupApparitionDuration = 0.5f;
    std::vector<Ref<Label>> _scoreTexts;
    Ref<Label> _bestScoreText;
    Ref<SceneObject> _bestScoreStamp;
    bool _showRewardGroup = false;
    Ref<UIGroup> _RewardGroup;
    float _RewardGroupDelayBefore = 2;
    float _RewardGroupApparitionDuration = 0.5f;
    Ref<Label> _rewardText;
    Ref<CoinsTranslateAnim> _coinsTranslateAnim;
    bool _showRVGroup = false;
    Ref<UIGroup> _RVGroup;
    float _RVGroupApparitionDuration = 0.5f;
    Ref<UIGroup> _delayedRVGroup;
    float _delayedRV_Delay = 0.5f;

  private:
    Routine ScoreRoutine(float delay);
    Routine RewardRoutine(float delay);
    Routine Wobble(float delay);

    std::vector<TweenHandle> showTweens;
    bool _shown = false;
    int _shownReward = 0;
    int _emojiIndex = -1;
    // Coins of the reward not yet stored while the store counts up.
    int _rewardBase = -1;
    int _rewardTotal = 0;
};

}  // namespace mw::BaseTemplate
