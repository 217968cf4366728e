#pragma once
// GameStateControlPanel: developer buttons (development builds only) that end the level at once with
// chosen content on the success or failure screen, so each layout can be seen without playing. A
// toggle ("End screens") opens the column of eight buttons. Each sets the game manager's score and
// reward, then the screen's content switches (those not listed off), then changes the game state,
// so the level ends through the normal state handling.
//
// FPSTracker: a smoothed frame rate ("60 fps") across the top of the screen, development builds only.
#include "framework/roles/role_ref.h"
#include "framework/roles/screen_roles.h"
#include "platform/core/color.h"
#include "platform/core/component.h"

namespace mw::BaseTemplate {

class GameStateControlPanel : public Component {
    MW_COMPONENT(GameStateControlPanel, Component)

  public:
    static constexpr const char* kToggleText = "End screens";

    void OnStart() override;
    void OnFrame() override;

    void WinEmpty();
    void WinScore();
    void WinStarReward();
    void WinScoreRewardRV();
    void FailEmpty();
    void FailScore();
    void FailScoreReward();
    void FailScoreRewardRV();

  private:
    void Win(int score, int reward, bool setScore, bool setReward, bool message, bool scoreOn, bool rewardOn,
             bool rv, ScoreType type);
    void Fail(int score, int reward, bool setScore, bool setReward, bool scoreOn, bool rewardOn, bool rv);

    RoleRef<ISuccessScreenSwitches> SuccessView;
    RoleRef<IFailureScreenSwitches> FailureView;
    bool _opened = false;
};

class FPSTracker : public Component {
    MW_COMPONENT(FPSTracker, Component)

  public:
    static void Describe(TypeBuilder<FPSTracker>& t);
    void OnStart() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // The label's text for a smoothed frame duration.
    static std::string Text(float elapsed);
    // Height (and font size) of the label on a screen `screenHeight` pixels tall.
    static int LabelHeight(int screenHeight) { return screenHeight / 50; }
    float ElapsedTime() const { return m_ElapsedTime; }

    Color m_TextColor = Color::White();

  private:
    float m_ElapsedTime = 0;
};

}  // namespace mw::BaseTemplate
