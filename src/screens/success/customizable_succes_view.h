#pragma once
// CustomizableSuccesView: the configurable success screen. Groups appear one after another, each
// after its own delay (score as text or stars, praise, reward or the fortune wheel, then continue or
// the rewarded-video group), a full-screen skip control completes the kept appearance fades, a first
// continue may open a second panel, and the reward is credited to the stored coins exactly once per
// level end, whichever way the player leaves (see CreditReward).
//
// Timing is on the game clock; continue presses are spaced on the unscaled clock. The puzzle reaches
// it as ISuccessScreenPanels (praise words, the alternative second screen) and as IBonusLevelImage:
// the offer's picture sits on a screen that is still inactive when the puzzle names the bonus
// level, where no search for active components would find it.
#include <string>
#include <vector>

#include "framework/roles/meta_panel_roles.h"
#include "platform/core/color.h"
#include "platform/core/ref.h"
#include "platform/time/routine.h"
#include "platform/tween/tween.h"
#include "screens/base/success_view.h"

namespace mw {
class Image;
class Label;
class SceneObject;
class UIGroup;
class CoinsTranslateAnim;
class RV_FortuneWheel;
}  // namespace mw

namespace mw::BaseTemplate {

class CustomizableSuccesView : public SuccessView,
                               public ISuccessScreenPanels,
                               public IBonusLevelImage,
                               public ISuccessScreenSwitches {
    MW_COMPONENT(CustomizableSuccesView, SuccessView)

  public:
    static void Describe(TypeBuilder<CustomizableSuccesView>& t);

    void OnCreate() override;
    void OnDestroyed() override;
    void Show(bool isInstant) override;
    void OnContinueButton() override;

    // ---- called by the puzzle and the tools ----
    void ShowNiceWords() override;
    void UseAlternativeSecondScreen(SecondScreen screen) override;
    // Passed on to every bonus-level image under the screen, shown or not.
    void SetIndex(int index) override;
    // The alternative screen becomes `alternate` (a component implementing
    // IAlternativeSecondWinScreen), or the first such component under the screen when null.
    virtual void UseAlternativeSecondScreen(Component* alternate);
    void ChangeShowVariables(bool message, bool score, bool reward, bool rv, ScoreType scoreT) override;

    // ---- called by the fortune wheel ----
    // Flies the claim's coins, credits them 0.5 s later and continues. rv: the wheel's multiplied
    // amount; else the level reward.
    virtual void GetFortuneWheelButtonsReward(bool rv);

    // ---- bound to controls ----
    // Skip control: every kept appearance fade jumps to its end.
    void CompleteShowTweens();

    virtual void PlayParticles();

    // Stores `amount` coins unless this level end's reward was already stored. Answers whether it
    // stored them.
    bool CreditReward(int amount);
    bool RewardCredited() const { return _rewardCredited; }
    // The reward shown on the reward label now (counted up).
    int ShownReward() const { return _shownReward; }
    int StarsShown() const;
    bool SecondPanelShown() const { return secondPanelShown; }

    // ---- called by the second panels ----
    // What the player is owed is stored before the screen is left by another road than continue
    // (a bonus scene load).
    virtual void PrepareToLeave() { SettleReward(); }
    // Leaves for the next level as a continue would, without the interstitial.
    void ContinueFromSecondScreen() {
        PrepareToLeave();
        Continue();
    }

    // Designer values.
    bool _playParticles = false;
    float _particlesDelay = 0;
    std::vector<Ref<SceneObject>> _winParticles;
    Ref<Label> _levelCompletedLabel;
    std::string _levelCompletedPrefix = "LEVEL ";
    std::string _levelCompletedSufix = " COMPLETED";
    Ref<UIGroup> _continueButtonGroup;
    float _continueGroupDelayBefore = 2;
    float _continueGroupApparitionDuration = 0.5f;
    Ref<SceneObject> _skipAnimationsCollider;
    bool _showSecondPanel = false;
    Ref<UIGroup> _firstPanelGroup;
    Ref<UIGroup> _secondPanelGroup;
    Ref<Component> _winScreenUnlock;  // implements IWinScreenUnlock
    Ref<UIGroup> _delayedRVGroup_panel2;
    float _delayedRV_Delay_panel2 = 1.5f;
    Ref<SceneObject> _haloObject;
    bool _showScoreGroup = false;
    Ref<UIGroup> _scoreGroup;
    ScoreType _scoreType = ScoreType::Text;
    float _scoreGroupDelayBefore = 2;
    float _scoreGroupApparitionDuration = 0.5f;
    Ref<SceneObject> _scoreTextModule;
    std::vector<Ref<Label>> _scoreTexts;
    Ref<Label> _bestScoreText;
    Ref<SceneObject> _bestScoreStamp;
    Ref<SceneObject> _scoreStarsModule;
    std::vector<Ref<SceneObject>> _stars;
    bool _showMessageGroup = false;
    bool _triggerNiceWordsFromCode = false;
    Ref<UIGroup> _messageGroup;
    float _messageGroupDelayBefore = 2;
    float _messageGroupApparitionDuration = 0.5f;
    // The praise word: a badge picture and the word written on it.
    Ref<Image> _niceMessageImage;
    Ref<Label> _niceMessageLabel;
    Ref<SceneObject> _victoryImage;
    std::vector<std::string> _niceWords;
    bool _showRewardGroup = false;
    bool _showFortuneWheel = false;
    Ref<UIGroup> _RewardGroup;
    float _RewardGroupDelayBefore = 2;
    float _RewardGroupApparitionDuration = 0.5f;
    Ref<Label> _rewardText;
    Ref<SceneObject> _regularRewardGroup;
    Ref<RV_FortuneWheel> _fortuneWheel;
    Ref<CoinsTranslateAnim> _coinsTranslateAnim;
    Ref<CoinsTranslateAnim> _regularCoinsTranslateAnim;
    Ref<CoinsTranslateAnim> _rvCoinsTranslateAnim;
    bool _showRVGroup = false;
    Ref<UIGroup> _RVGroup;
    float _RVGroupDelayBefore = 2;
    float _RVGroupApparitionDuration = 0.5f;
    Ref<UIGroup> _delayedRVGroup;
    float _delayedRV_Delay = 0.5f;
    Ref<Component> _alternativeSecondWinScreen;  // implements IAlternativeSecondWinScreen
    Ref<Component> _bonusLevelAtlernate;
    Ref<Component> _worldsAtlernate;

  protected:
    // Stores what the player is owed before the screen is left (continue, retry, a scene load):
    // a claim under way, else the level reward when the reward group is used.
    void SettleReward();
    void OpenSecondPanel();

    bool secondPanelShown = false;
    int _hapticCount = 0;
    std::vector<TweenHandle> showTweens;
    double _lastContinueClick = -1e9;  // unscaled seconds

  private:
    Routine StarsRoutine(float delay);
    Routine TextScoreRoutine(float delay);
    Routine PlayRewardAnimationWithDelay(float delay);
    Routine PlayFortuneWheelCoinAnimation(bool rv);
    void PlaceHalo();
    void Haptic();

    bool _shown = false;
    bool _rewardCredited = false;
    int _pendingReward = -1;  // a flight has started for this many coins
    int _shownReward = 0;
    Color _badgeColor = Color::White();
};

}  // namespace mw::BaseTemplate

namespace mw {
template <>
struct EnumNames<BaseTemplate::ScoreType> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"Text", "Stars"};
    static constexpr long long values[] = {0, 1};
};
}  // namespace mw
