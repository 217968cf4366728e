/*
 * Draws developer buttons that force a level ending, and a smoothed frame-rate label. A pressed
 * ending button leads from OnFrame to one preset method, which hands fixed values to Win or Fail.
 * Those fill the game manager and the screen's switches first and change the game state last, so
 * the content is in place when the state changes. The frame-rate part keeps a running average of
 * the frame time and hides DevGui's own readout while it lives.
 */
#include "framework/tools/game_state_control_panel.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "framework/game_manager/game_manager.h"
#include "framework/state/global_state_manager.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/devgui/dev_gui.h"
#include "platform/render/screen.h"

namespace mw::BaseTemplate {

void GameStateControlPanel::OnStart() {
    Scene* scene = GetEngine().ActiveScene();
    SuccessView = scene ? scene->FindFirst<ISuccessScreenSwitches>() : nullptr;
    FailureView = scene ? scene->FindFirst<IFailureScreenSwitches>() : nullptr;
}

void GameStateControlPanel::OnFrame() {
    if (!BuildFlavour::IsDevelopment() || !DevGui::Enabled()) return;
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    const float font = std::max(14.0f, w / 40);
    const float rowH = font * 1.8f;
    if (DevGui::Button(ScreenRect{w * 0.02f, h * 0.80f - rowH * 1.3f, w * 0.2f, rowH}, kToggleText, font))
        _opened = !_opened;
    if (!_opened) return;
    struct Entry {
        const char* text;
        void (GameStateControlPanel::*op)();
    };
    static constexpr Entry kEntries[] = {
        {"WinEmpty", &GameStateControlPanel::WinEmpty},
        {"WinScore", &GameStateControlPanel::WinScore},
        {"WinStarReward", &GameStateControlPanel::WinStarReward},
        {"WinScoreRewardRV", &GameStateControlPanel::WinScoreRewardRV},
        {"FailEmpty", &GameStateControlPanel::FailEmpty},
        {"FailScore", &GameStateControlPanel::FailScore},
        {"FailScoreReward", &GameStateControlPanel::FailScoreReward},
        {"FailScoreRewardRV", &GameStateControlPanel::FailScoreRewardRV},
    };
    // y grows upward, so rows go down by subtraction. On a 1000 x 2000 screen font is 25 and rowH
    // 45: the toggle sits at 1541.5, the first entry at 1483, and each next entry 51.75 lower.
    float y = h * 0.80f - rowH * 2.6f;
    for (const Entry& e : kEntries) {
        if (DevGui::Button(ScreenRect{w * 0.02f, y, w * 0.34f, rowH}, e.text, font)) {
            // The column closes before the ending runs, and the return leaves the loop, so one
            // frame starts at most one ending.
            _opened = false;
            (this->*e.op)();
            return;
        }
        y -= rowH * 1.15f;
    }
}

// The set flags decide whether score and reward are written at all: WinEmpty passes zeros with
// both flags off, so the manager keeps its current values. A missing manager or screen skips just
// its own step.
void GameStateControlPanel::Win(int score, int reward, bool setScore, bool setReward, bool message,
                                bool scoreOn, bool rewardOn, bool rv, ScoreType type) {
    if (GameManager* gm = GameManager::Instance()) {
        if (setScore) gm->SetScore(score);
        if (setReward) gm->SetReward(reward);
    }
    if (ISuccessScreenSwitches* view = SuccessView.Get())
        view->ChangeShowVariables(message, scoreOn, rewardOn, rv, type);
    if (GlobalStateManager* gs = GlobalStateManager::Instance()) gs->ChangeGameState(GameState::SUCCESS);
}

// Works like Win, except that the screen's first switch is fixed to true and there is no score
// type to choose.
void GameStateControlPanel::Fail(int score, int reward, bool setScore, bool setReward, bool scoreOn,
                                 bool rewardOn, bool rv) {
    if (GameManager* gm = GameManager::Instance()) {
        if (setScore) gm->SetScore(score);
        if (setReward) gm->SetReward(reward);
    }
    if (IFailureScreenSwitches* view = FailureView.Get())
        view->ChangeShowVariables(true, scoreOn, rewardOn, rv);
    if (GlobalStateManager* gs = GlobalStateManager::Instance()) gs->ChangeGameState(GameState::FAILURE);
}

void GameStateControlPanel::WinEmpty() {
    Win(0, 0, false, false, true, false, false, false, ScoreType::Text);
}
void GameStateControlPanel::WinScore() {
    Win(100, 0, true, false, true, true, false, false, ScoreType::Text);
}
void GameStateControlPanel::WinStarReward() {
    Win(3, 300, true, true, true, true, true, false, ScoreType::Stars);
}
void GameStateControlPanel::WinScoreRewardRV() {
    Win(100, 300, true, true, true, true, true, true, ScoreType::Text);
}
void GameStateControlPanel::FailEmpty() {
    Fail(0, 0, false, false, false, false, false);
}
void GameStateControlPanel::FailScore() {
    Fail(100, 0, true, false, true, false, false);
}
void GameStateControlPanel::FailScoreReward() {
    Fail(100, 300, true, true, true, true, false);
}
void GameStateControlPanel::FailScoreRewardRV() {
    Fail(100, 300, true, true, true, true, true);
}

void FPSTracker::Describe(TypeBuilder<FPSTracker>& t) {
    t.Field("m_TextColor", &FPSTracker::m_TextColor);
}

void FPSTracker::OnStart() {
    if (!BuildFlavour::IsDevelopment()) {
        GetEngine().Destroy(*this);
        return;
    }
    // One frame-rate readout on screen: the overlay's own corner readout steps aside while this lives.
    DevGui::SetFrameTimeVisible(false);
}

void FPSTracker::OnDestroyed() {
    DevGui::SetFrameTimeVisible(true);
}

// A duration of 0 gives "0 fps" instead of dividing by zero; 0.0167 s gives 59.9, which rounds to
// "60 fps".
std::string FPSTracker::Text(float elapsed) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f fps", elapsed > 0 ? 1.0 / elapsed : 0.0);
    return text;
}

void FPSTracker::OnFrame() {
    // Each frame moves the average a tenth of the way to the newest duration: from 0.020 s, one
    // frame of 0.030 s gives 0.021 s. This comes before the Enabled check so that the average
    // stays current while the overlay is off.
    m_ElapsedTime += (Time::UnscaledDeltaTime() - m_ElapsedTime) * 0.1f;
    if (!DevGui::Enabled()) return;
    const int w = Screen::Width();
    const int h = Screen::Height();
    const int labelH = LabelHeight(h);
    // The label's top edge lies 40 pixels below the top of the screen: with h = 2000, labelH is 40
    // and the rectangle starts at y = 1920.
    DevGui::Label(
        ScreenRect{0, static_cast<float>(h - 40 - labelH), static_cast<float>(w), static_cast<float>(labelH)},
        Text(m_ElapsedTime), static_cast<float>(labelH));
}

}  // namespace mw::BaseTemplate
