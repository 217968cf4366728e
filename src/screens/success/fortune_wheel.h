#pragma once
// RV_FortuneWheel: the needle sweeps between +85 and -85 degrees over four multiplier sectors; the
// reward times the multiplier under it shows live on the video button. The video claim stops the
// needle and plays a rewarded video ("WinScreenFortuneWheel"); the regular button, shown 2 s after
// the wheel, takes the plain reward. Either claim goes through the success screen, which flies the
// coins, stores them once and continues. A video that fails leaves the needle stopped and both
// buttons usable.
//
// FortuneWheel_ABTest sets the four multipliers and their labels on the first frame. It reads the
// remote value "FortuneWheel" and always takes OldMult.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/services/analytics.h"
#include "platform/time/routine.h"
#include "platform/tween/tween.h"

namespace mw {

class Label;
class RectTransform;
class SceneObject;
namespace BaseTemplate {
class CustomizableSuccesView;
}

class RV_FortuneWheel : public Component {
    MW_COMPONENT(RV_FortuneWheel, Component)

  public:
    static void Describe(TypeBuilder<RV_FortuneWheel>& t);
    static constexpr float kSweep = 85;
    static constexpr const char* kPlacement = "WinScreenFortuneWheel";

    // Sector (1..4) under a needle at `degrees` (any angle; counter-clockwise from straight up).
    static int SectorFor(float degrees);

    void Init();
    void ButtonClicked(bool rv);
    void StopRotation();
    void HandleFortuneWheelReward(bool success);

    void OnStart() override;
    void OnFrame() override;

    float NeedleAngle() const;
    int CurrentSector() const { return SectorFor(NeedleAngle()); }
    int Multiplier(int sector) const;
    bool Sweeping() const { return arrowSequence.IsActive(); }
    bool IsButtonClicked() const { return buttonClicked; }
    bool RewardGiven() const { return rewardGiven; }
    bool RegularButtonShown() const;

    // Designer values.
    float rotationDuration = 1;
    int multiplicator_1 = 2;
    int multiplicator_2 = 3;
    int multiplicator_3 = 4;
    int multiplicator_4 = 5;
    Ref<RectTransform> arrowRectTransform;
    Ref<Label> rvRewardText;
    Ref<Label> regRewardText;
    Ref<SceneObject> delayedButton;
    Ref<Component> rvButton;       // Button
    Ref<Component> regularButton;  // Button

    int reward = 0;
    int reward_multiplicated = 0;

  private:
    void StartSweep();
    void Refresh();
    Routine DelayedButtonRoutine();
    void SendAdEvent(AdAction action);

    SequenceHandle arrowSequence;
    Ref<BaseTemplate::CustomizableSuccesView> customizableSuccesView;
    bool buttonClicked = false;
    bool rewardGiven = false;
    bool _subscribed = false;
};

class FortuneWheel_ABTest : public Component {
    MW_COMPONENT(FortuneWheel_ABTest, Component)

  public:
    static void Describe(TypeBuilder<FortuneWheel_ABTest>& t);
    void OnStart() override;

    Ref<RV_FortuneWheel> Wheel;
    Ref<Label> FirstMult;
    Ref<Label> SecondMult;
    Ref<Label> ThirdMult;
    Ref<Label> FourthMult;
    std::vector<int> StdMult{2, 3, 4, 5};
    std::vector<int> OldMult{2, 3, 4, 5};
};

}  // namespace mw
