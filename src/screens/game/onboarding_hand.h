#pragma once
// OnboardingHand: the drawn hand of the tutorial levels, tapping over the button to press: it dips
// and squeezes once a period while a ripple spreads from its fingertip. The in-game screen shows it
// at the level's start and hides it for good at the first press.
//
// Runs on the unscaled clock, so a paused or slowed game still shows the invitation.
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <glm/vec2.hpp>

namespace mw {

class Image;

class OnboardingHand : public Component {
    MW_COMPONENT(OnboardingHand, Component)

  public:
    static void Describe(TypeBuilder<OnboardingHand>& t);

    // The pose `seconds` into the tapping loop: how far the hand has dipped (0 up, 1 pressed) and
    // the ripple's grown share (0 none, 1 spread out and gone).
    struct Pose {
        float dip;
        float ripple;
    };
    static Pose At(double seconds, float period);

    void OnEnable() override;
    void OnFrame() override;

    // Designer values.
    Ref<Image> Ripple;    // spreads from the fingertip; may be absent
    float Period = 1.1f;  // seconds per tap
    float Travel = 26;    // canvas units the hand dips when it presses

  private:
    void Apply();

    double _startedAt = 0;
    glm::vec2 _rest{0};
    bool _restKnown = false;
};

}  // namespace mw
