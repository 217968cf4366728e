/*
 * Offers a run of three cannon levels in return for a rewarded video, and shows the progress while
 * a run is on. The "cannon_mode" preference carries the state across scene loads: 0 or less means
 * no run, and 3 down to 1 stand for its first to third level. OnStart picks the display from it,
 * and a finished video leads through ButtonCB and RVCallBack to a stored 3 and a scene reload,
 * after which OnStart shows the run.
 */
#include "puzzle/cannon/cannon_mode_button.h"

#include <algorithm>
#include <string>

#include "framework/game_manager/game_manager.h"
#include "framework/roles/ad_roles.h"
#include "framework/service_access.h"
#include "framework/state/global_state_manager.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/analytics.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

namespace mw {

using BaseTemplate::GameState;

void CannonModeButton::Describe(TypeBuilder<CannonModeButton>& t) {
    t.Field("_image", &CannonModeButton::_image);
    t.Field("_button", &CannonModeButton::_button);
    t.Field("_textAdvancement", &CannonModeButton::_textAdvancement);
    t.Field("_thumbs", &CannonModeButton::_thumbs);
    t.Field("_done", &CannonModeButton::_done);
}

void CannonModeButton::OnStart() {
    for (const Ref<SceneObject>& mark : _thumbs)
        if (SceneObject* m = mark.Get()) m->SetActive(false);
    PreferenceStore& prefs = GetEngine().Prefs();
    const int c = prefs.GetInt("cannon_mode", 0);
    Button* button = _button.Get();
    if (c <= 0) {
        if (Image* image = _image.Get()) image->Owner().SetActive(false);
        // Without a run, the offer stands only while GoldSetup is exactly 3; with any other value
        // the button is hidden and gets no click handler.
        if (prefs.GetInt("GoldSetup", 0) == 3 && button) {
            // The handler tests this reference on each click, since the component may be gone by
            // then.
            Ref<CannonModeButton> self(this);
            button->OnClick.Subscribe([self] {
                if (self) self->ButtonCB();
            });
        } else if (button) {
            button->Owner().SetActive(false);
        }
        return;
    }
    // A stored count above the run's length shows as its first level.
    const int played = std::clamp(4 - c, 1, 3);
    if (Label* text = _textAdvancement.Get()) text->SetText(std::to_string(played) + "/3");
    // Marks light up to and including the current level, and the size test allows for a list
    // shorter than three.
    for (int i = 0; i < played && i < static_cast<int>(_thumbs.size()); ++i)
        if (SceneObject* m = _thumbs[static_cast<std::size_t>(i)].Get()) m->SetActive(true);
    if (button) button->Owner().SetActive(false);
}

void CannonModeButton::ButtonCB() {
    IRewardedAds* ads = FindPartner<IRewardedAds>();
    Ref<CannonModeButton> self(this);
    // A missing ad partner and a refused video end the same way: nothing is stored and the button
    // stays, so the player can tap again.
    const bool shown = ads && ads->ShowRV(
                                  [self](bool success) {
                                      if (self) self->RVCallBack(success);
                                  },
                                  "SpecialLevelRV");
    if (!shown) Log::Info("CannonModeButton : no video to show");
}

void CannonModeButton::RVCallBack(bool succeed) {
    if (!succeed) return;
    auto* gm = BaseTemplate::GameManager::Instance();
    const int level = gm ? gm->CurrentLevel() : 0;
    BaseTemplate::AnalyticsService(GetEngine()).DesignEvent("SpecialLevelRV", static_cast<float>(level + 1));
    // Stored before the reload because the reloaded scene's OnStart reads it. Without a game
    // manager the run is still stored, but the scene is not reloaded.
    GetEngine().Prefs().SetInt("cannon_mode", 3);
    if (gm) gm->ReloadScene(false);
}

void CannonModeButton::OnPhysicsStep() {
    if (_done) return;
    auto* state = BaseTemplate::GlobalStateManager::Instance();
    if (!state || state->CurrentGameState != GameState::GAME) return;
    // Set before the remaining checks, so they run just once, on the first step in the GAME state.
    // A button hidden at that moment gets no animation later.
    _done = true;
    if (GetEngine().Prefs().GetInt("cannon_mode", 0) > 0) return;
    Button* button = _button.Get();
    if (!button || !button->Owner().ActiveSelf()) return;
    Ref<CannonModeButton> self(this);
    // The button pulses for 5 seconds, then CleanButton waits 1.5 and shrinks it in 0.2, so the
    // offer is gone about 6.7 seconds after play begins.
    Tween::Scale(button->GetTransform(), glm::vec3(1.1f), 5.0f).SetEase(Ease::Flash, 4).OnComplete([self] {
        if (self) self->CleanButton();
    });
}

void CannonModeButton::CleanButton() {
    if (Button* button = _button.Get())
        Tween::Scale(button->GetTransform(), glm::vec3(0), 0.2f).SetDelay(1.5f);
}

}  // namespace mw
