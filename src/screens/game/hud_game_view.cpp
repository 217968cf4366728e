/*
 * Writes the level label, wires the retry button and retires the onboarding hand. Init fills the
 * text before handing on to the base view, OnStart binds the click and applies the show switches,
 * and OnFrame polls the pointer ahead of the base frame step. Widgets that are not set are
 * skipped.
 */
#include "screens/game/hud_game_view.h"

#include "framework/game_manager/game_manager.h"
#include "platform/core/field_codec.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

namespace mw::BaseTemplate {

void HudGameView::Describe(TypeBuilder<HudGameView>& t) {
    t.Field("_showRetryButton", &HudGameView::_showRetryButton);
    t.Field("_retryButton", &HudGameView::_retryButton);
    t.Field("_showCurrentLevel", &HudGameView::_showCurrentLevel);
    t.Field("_levelLabel", &HudGameView::_levelLabel);
    t.Field("_levelPrefix", &HudGameView::_levelPrefix);
    t.Field("_showOnBoardingHand", &HudGameView::_showOnBoardingHand);
    t.Field("_onBoardingHandImage", &HudGameView::_onBoardingHandImage);
}

void HudGameView::Init() {
    if (Label* label = _levelLabel.Get()) {
        GameManager* gm = GameManager::Instance();
        if (gm && gm->IsBonusLevel() && LabelsBonusLevel()) {
            label->SetText("BONUS LEVEL");
        } else {
            // CurrentLevel counts from zero, so level 0 reads "LEVEL 1" with the default prefix;
            // without a manager the number is also 1.
            label->SetText(_levelPrefix + std::to_string((gm ? gm->CurrentLevel() : 0) + 1));
        }
    }
    GameView::Init();
}

void HudGameView::OnStart() {
    if (Button* retry = _retryButton.Get()) {
        Ref<HudGameView> self(this);
        // The handler keeps a Ref and tests it, so a click that finds the view gone does nothing.
        retry->OnClick.Subscribe([self] {
            if (self) self->OnRetry();
        });
        retry->Owner().SetActive(_showRetryButton);
    }
    if (Label* label = _levelLabel.Get()) label->Owner().SetActive(_showCurrentLevel);
    if (Image* hand = _onBoardingHandImage.Get()) hand->Owner().SetActive(_showOnBoardingHand);
}

void HudGameView::OnFrame() {
    ComputeInput();
    GameView::OnFrame();
}

void HudGameView::ComputeInput() {
    if (_handDismissed) return;
    Image* hand = _onBoardingHandImage.Get();
    // The tap on the main menu that starts the level is not the press the hand asks for.
    if (!hand || !IsDisplayed() || !Input::GetPointerDown()) return;
    hand->Owner().SetActive(false);
    // This latch ends the polling, so a hand made active again later would not be hidden by a
    // press.
    _handDismissed = true;
}

void HudGameView::OnRetry() {
    if (GameManager* gm = GameManager::Instance()) gm->ReloadScene(false);
}

}  // namespace mw::BaseTemplate
