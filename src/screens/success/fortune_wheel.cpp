/*
 * Swings a needle over four multiplier sectors and turns its angle into a live payout. Init reads
 * the game manager's reward, starts the sweep and delays the regular button; from then on OnFrame
 * calls Refresh, which goes from angle to sector to multiplier to amount. ButtonClicked freezes
 * that chain, and HandleFortuneWheelReward settles a video claim or reopens it. The flags
 * buttonClicked and rewardGiven carry the claim from one call to the next. FortuneWheel_ABTest
 * swaps the multipliers at start, and the next Refresh picks them up.
 */
#include "screens/success/fortune_wheel.h"

#include <cmath>
#include <string>

#include "framework/game_manager/game_manager.h"
#include "framework/remote/publisher_values.h"
#include "framework/roles/ad_roles.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/services/services.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "screens/success/customizable_succes_view.h"

namespace mw {

using BaseTemplate::CustomizableSuccesView;
using BaseTemplate::GameManager;

void RV_FortuneWheel::Describe(TypeBuilder<RV_FortuneWheel>& t) {
    // The sweep restarts itself when it completes, so a duration of 0 would make it restart back
    // to back.
    t.Field("rotationDuration", &RV_FortuneWheel::rotationDuration).Min(0.05f);
    t.Field("multiplicator_1", &RV_FortuneWheel::multiplicator_1).Min(0);
    t.Field("multiplicator_2", &RV_FortuneWheel::multiplicator_2).Min(0);
    t.Field("multiplicator_3", &RV_FortuneWheel::multiplicator_3).Min(0);
    t.Field("multiplicator_4", &RV_FortuneWheel::multiplicator_4).Min(0);
    t.Field("arrowRectTransform", &RV_FortuneWheel::arrowRectTransform);
    t.Field("rvRewardText", &RV_FortuneWheel::rvRewardText);
    t.Field("regRewardText", &RV_FortuneWheel::regRewardText);
    t.Field("delayedButton", &RV_FortuneWheel::delayedButton);
    t.Field("rvButton", &RV_FortuneWheel::rvButton);
    t.Field("regularButton", &RV_FortuneWheel::regularButton);
}

// Within the sweep of +85 to -85 the sectors run 1, 2, 3, 4: above 36 is 1, from 36 down to just
// above -24 is 2, down to just above -68 is 3, and the rest is 4. For example, -50 becomes 310,
// which is over 292 and gives 3, while -85 becomes 275 and gives 4.
int RV_FortuneWheel::SectorFor(float degrees) {
    // fmod keeps the sign of its input, so a negative angle needs one more turn to land in the 0
    // to 360 range the tests below expect.
    float z = std::fmod(degrees, 360.0f);
    if (z < 0) z += 360.0f;
    if (z > 36 && z < 200) return 1;
    if (z <= 36 || z > 336) return 2;
    if (z > 292) return 3;
    return 4;
}

int RV_FortuneWheel::Multiplier(int sector) const {
    switch (sector) {
        case 1:
            return multiplicator_1;
        case 2:
            return multiplicator_2;
        case 3:
            return multiplicator_3;
        default:
            return multiplicator_4;
    }
}

// Without an arrow the angle reads 0, which SectorFor places in sector 2.
float RV_FortuneWheel::NeedleAngle() const {
    const RectTransform* arrow = arrowRectTransform.Get();
    return arrow ? arrow->LocalEulerAngles().z : 0.0f;
}

bool RV_FortuneWheel::RegularButtonShown() const {
    const SceneObject* button = delayedButton.Get();
    return button && button->ActiveSelf();
}

void RV_FortuneWheel::OnStart() {
    // A second subscription would run ButtonClicked twice for one press, and the second run would
    // act as a follow-up press.
    if (_subscribed) return;
    _subscribed = true;
    Ref<RV_FortuneWheel> self(this);
    if (auto* b = dynamic_cast<Button*>(rvButton.Get()))
        b->OnClick.Subscribe([self] {
            if (self) self->ButtonClicked(true);
        });
    if (auto* b = dynamic_cast<Button*>(regularButton.Get()))
        b->OnClick.Subscribe([self] {
            if (self) self->ButtonClicked(false);
        });
}

// The reward must be read before Refresh, which multiplies it. Without a game manager it is 0 and
// both labels show 0.
void RV_FortuneWheel::Init() {
    customizableSuccesView = Owner().GetComponentInParent<CustomizableSuccesView>();
    GameManager* gm = GameManager::Instance();
    reward = gm ? gm->Reward() : 0;
    if (Label* l = regRewardText.Get()) l->SetText(std::to_string(reward));
    buttonClicked = false;
    rewardGiven = false;
    StartSweep();
    Refresh();
    StartRoutine(DelayedButtonRoutine());
}

void RV_FortuneWheel::StartSweep() {
    RectTransform* arrow = arrowRectTransform.Get();
    if (!arrow) {
        Log::Error("RV_FortuneWheel : no needle; the wheel stays on its first sector");
        return;
    }
    // Ends the previous run first, so that two sequences never turn the same arrow.
    arrowSequence.Kill();
    arrowSequence = Tween::Sequence(arrow);
    // One pass up takes rotationDuration and the two halves down take the same together, so with a
    // duration of 1 the needle is back at -85 every 2 seconds. The first pass starts from wherever
    // the arrow stands.
    arrowSequence.Append(
        Tween::LocalRotate(*arrow, glm::vec3(0, 0, kSweep), rotationDuration).SetEase(Ease::Linear));
    // Through 0: the shortest way from +85 to -85 would be the same, but two legs make it certain.
    arrowSequence.Append(
        Tween::LocalRotate(*arrow, glm::vec3(0, 0, 0), rotationDuration / 2).SetEase(Ease::Linear));
    arrowSequence.Append(
        Tween::LocalRotate(*arrow, glm::vec3(0, 0, -kSweep), rotationDuration / 2).SetEase(Ease::Linear));
    Ref<RV_FortuneWheel> self(this);
    arrowSequence.OnComplete([self] {
        // The loop is made by starting a new sequence at each end; a claim breaks it here even if
        // the sequence completes on its own.
        if (self && !self->buttonClicked) self->StartSweep();
    });
}

void RV_FortuneWheel::StopRotation() {
    arrowSequence.Kill();
}

void RV_FortuneWheel::Refresh() {
    const int before = reward_multiplicated;
    reward_multiplicated = reward * Multiplier(CurrentSector());
    if (Label* l = rvRewardText.Get()) l->SetText(std::to_string(reward_multiplicated));
    // The tick marks a change of amount, not of sector: two neighbouring sectors with equal
    // multipliers pass silently, and so does a stopped needle.
    if (before != reward_multiplicated && arrowSequence.IsActive())
        GetEngine().GetModule<Audio>().Play("wheel_tick", 0.6f);
}

void RV_FortuneWheel::OnFrame() {
    // Once a claim is made and the needle has stopped, the amount stays as it is. After a failed
    // video the updates resume, but the needle's angle no longer changes.
    if (!buttonClicked || arrowSequence.IsActive()) Refresh();
}

Routine RV_FortuneWheel::DelayedButtonRoutine() {
    SceneObject* button = delayedButton.Get();
    if (!button) co_return;
    // The authored scale is read before the wait because the entrance below starts at 0.8 of it
    // and grows back to exactly this value.
    const glm::vec3 authored = button->GetTransform().LocalScale();
    button->SetActive(false);
    co_await Wait(2.0f);
    // The button may have gone during the two seconds, so the pointer is fetched again rather than
    // reused.
    if (!(button = delayedButton.Get())) co_return;
    button->SetActive(true);
    button->GetTransform().SetLocalScale(authored * 0.8f);
    Tween::Scale(button->GetTransform(), authored, 0.35f).SetEase(Ease::OutBounce);
}

void RV_FortuneWheel::SendAdEvent(AdAction action) {
    GetEngine().GetModule<Services>().Analytics().AdEvent(action, AdType::RewardedVideo, "NoSet", kPlacement);
}

// The first press makes the claim, by video or plain. After that only the regular button acts: it
// continues the screen if the reward has been given, and otherwise takes the plain reward.
void RV_FortuneWheel::ButtonClicked(bool rv) {
    CustomizableSuccesView* view = customizableSuccesView.Get();
    if (!view) {
        Log::Error("RV_FortuneWheel : not under a success screen; the claim is ignored");
        return;
    }
    if (!buttonClicked) {
        if (rv) {
            SendAdEvent(AdAction::Request);
            IRewardedAds* ads = FindPartner<IRewardedAds>();
            Ref<RV_FortuneWheel> self(this);
            const bool shown = ads && ads->ShowRV(
                                          [self](bool success) {
                                              if (self) self->HandleFortuneWheelReward(success);
                                          },
                                          kPlacement);
            // A refused video leaves buttonClicked unset, so the needle keeps sweeping and either
            // button can still make the first claim.
            if (!shown) {
                Log::Info("RV_FortuneWheel : no video to show");
                return;
            }
            // The amount under the needle is what the video pays.
            Refresh();
            buttonClicked = true;
            StopRotation();
        } else {
            buttonClicked = true;
            StopRotation();
            view->GetFortuneWheelButtonsReward(false);
            rewardGiven = true;
        }
        return;
    }
    if (rv) return;
    if (rewardGiven) {
        view->OnContinueButton();
    } else {
        view->GetFortuneWheelButtonsReward(false);
        rewardGiven = true;
    }
}

void RV_FortuneWheel::HandleFortuneWheelReward(bool success) {
    if (success) {
        if (CustomizableSuccesView* view = customizableSuccesView.Get())
            view->GetFortuneWheelButtonsReward(true);
        rewardGiven = true;
        SendAdEvent(AdAction::RewardReceived);
    } else {
        // Clearing the flag makes the next press count as a first claim again. The sweep is not
        // restarted, so a new video claim is for the same sector.
        buttonClicked = false;
        SendAdEvent(AdAction::FailedShow);
    }
}

void FortuneWheel_ABTest::Describe(TypeBuilder<FortuneWheel_ABTest>& t) {
    t.Field("Wheel", &FortuneWheel_ABTest::Wheel);
    t.Field("FirstMult", &FortuneWheel_ABTest::FirstMult);
    t.Field("SecondMult", &FortuneWheel_ABTest::SecondMult);
    t.Field("ThirdMult", &FortuneWheel_ABTest::ThirdMult);
    t.Field("FourthMult", &FortuneWheel_ABTest::FourthMult);
    t.Field("StdMult", &FortuneWheel_ABTest::StdMult);
    t.Field("OldMult", &FortuneWheel_ABTest::OldMult);
}

// The remote value is only logged; it does not affect which set is used.
void FortuneWheel_ABTest::OnStart() {
    const int variant = BaseTemplate::PublisherValues::GetInt("FortuneWheel", 0);
    Log::Info("FortuneWheel_ABTest : FortuneWheel = " + std::to_string(variant) +
              "; the OldMult set is used");
    RV_FortuneWheel* wheel = Wheel.Get();
    if (!wheel) return;
    // The four indexed reads below need this check. Entries past the fourth are ignored.
    if (OldMult.size() < 4) {
        Log::Error("FortuneWheel_ABTest : OldMult needs four multipliers; the wheel keeps its own");
        return;
    }
    wheel->multiplicator_1 = OldMult[0];
    wheel->multiplicator_2 = OldMult[1];
    wheel->multiplicator_3 = OldMult[2];
    wheel->multiplicator_4 = OldMult[3];
    // The labels are in sector order, so label i shows the multiplier of sector i + 1; with 2, 3,
    // 4, 5 they read x2 to x5.
    const Ref<Label>* labels[] = {&FirstMult, &SecondMult, &ThirdMult, &FourthMult};
    for (int i = 0; i < 4; ++i)
        if (Label* l = labels[i]->Get()) l->SetText("x" + std::to_string(OldMult[static_cast<size_t>(i)]));
}

}  // namespace mw
