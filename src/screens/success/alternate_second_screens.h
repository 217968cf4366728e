#pragma once
// The screens that can replace the success screen's second panel, each offering one rewarded video:
//  - AlternativeSecondWinScreen: the bonus level ("WinScreenBonusLevel"); a watched video opens it.
//  - KVAlternateSecondScreen: the same, or, every other time by "GoldSetup", the gold offer: three
//    levels in cannon mode ("cannon_mode" = 3) for a video.
//  - WorldAlternateScreen: the world split offer; a watched video marks the next world ready.
// Each is hidden (alpha 0, no input) until the success screen calls Show(), fades in on the unscaled
// clock, and leaves through the success screen. Main thread.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "screens/success/second_panels.h"

namespace mw {

class Button;
class Image;
class Label;
class UIGroup;

class AlternativeSecondWinScreen : public Component, public IAlternativeSecondWinScreen {
    MW_COMPONENT(AlternativeSecondWinScreen, Component)

  public:
    static void Describe(TypeBuilder<AlternativeSecondWinScreen>& t);
    static constexpr float _fadeDuration = 0.35f;

    void OnCreate() override;
    void Show() override;
    virtual void PlayRVButtonCallback();
    virtual void RVCallback(bool succeed);

    bool Done() const { return _done; }
    bool Shown() const { return _shownOnce; }

    // Designer values.
    Ref<Button> PlayRVButton;
    // Declines the offer: the success screen continues to the next level.
    Ref<Button> NoThanksButton;

  protected:
    // Asks for the video of `source` with RVCallback as its callback; true when one started.
    bool RequestVideo(const std::string& source);
    void FadeIn();

    Ref<UIGroup> _canvasGroup;
    bool _done = false;

  private:
    bool _bound = false;
    bool _shownOnce = false;
};

class KVAlternateSecondScreen : public AlternativeSecondWinScreen {
    MW_COMPONENT(KVAlternateSecondScreen, AlternativeSecondWinScreen)

  public:
    static void Describe(TypeBuilder<KVAlternateSecondScreen>& t);

    void Show() override;
    void PlayRVButtonCallback() override;
    void RVCallback(bool succeed) override;

    bool UseGold() const { return _useGold; }
    // The gold decision of Show: "alternate_gold" read and flipped, "GoldSetup" 0 and 3 never, 2 always.
    static bool DecideGold(int goldSetup, int& alternateGold);

    // Designer values.
    Ref<Image> TopBanner;
    std::string GoldTopBanner;  // sprite paths
    Ref<Image> LevelImage;
    std::vector<std::string> GoldLevelsSprites;
    // Shown with the gold offer, hidden with the plain one (its caption and marks).
    Ref<SceneObject> GoldGroup;
    Ref<SceneObject> PlainGroup;

  private:
    bool _useGold = false;
};

class WorldAlternateScreen : public AlternativeSecondWinScreen {
    MW_COMPONENT(WorldAlternateScreen, AlternativeSecondWinScreen)

  public:
    static void Describe(TypeBuilder<WorldAlternateScreen>& t);

    void OnCreate() override;
    void Show() override;
    void PlayRVButtonCallback() override;
    void RVCallback(bool succeed) override;

    // Designer values.
    Ref<Label> _worldLabel;
    Ref<Image> _worldImage;
};

// The bonus scene a watched bonus video opens, by the pipeline's rhythm: l = level - offset,
// index (l - 1) / step, moved on by half the list once every bonus scene was played on the
// four-before rhythm. -1 when step is not positive.
int BonusSceneIndexFor(int currentLevel, int bonusOffset, int step, int bonusCount, bool allPlayed);

}  // namespace mw
