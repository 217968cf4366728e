#include "screens/screens_registry.h"

#include "platform/core/command_table.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry_impl.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_group.h"
#include "screens/base/failure_view.h"
#include "screens/base/game_view.h"
#include "screens/base/main_menu_view.h"
#include "screens/base/main_menu_view_lite.h"
#include "screens/base/success_view.h"
#include "screens/game/customizable_game_view.h"
#include "screens/game/kv_game_view.h"
#include "screens/game/puzzle_game_view.h"
#include "screens/game/onboarding_hand.h"
#include "screens/game/ui_validation_feedback.h"
#include "screens/splash/splash_view.h"

namespace mw {

void RegisterScreenTypes() {
    using namespace BaseTemplate;
    RegisterTypes<GameView, FailureView, SuccessView, MainMenuView, MainMenuViewLite, CustomizableGameView,
                  PuzzleGameView, KVGameView, UIValidationFeedback, OnboardingHand, SplashView>();
}

void RegisterScreenCommands() {
    CommandTable::Global().Add(
        "read_hud", "the in-game screen: shown, move counter text, filled slots, combo, loss display",
        [](Engine&, const nlohmann::json&) -> nlohmann::json {
            KVGameView* view = KVGameView::Instance();
            if (!view) throw CommandError("no KVGameView in the scene");
            nlohmann::json slots = nlohmann::json::array();
            for (const Ref<UIValidationFeedback>& s : view->Feedbacks()) {
                const UIValidationFeedback* slot = s.Get();
                if (!slot) continue;
                if (!slot->Activated() || !slot->Color()) {
                    slots.push_back(nullptr);
                } else {
                    slots.push_back(ToString(slot->Color()->Type));
                }
            }
            const Label* counter = view->_moveCountLabel.Get();
            const UIGroup* group = view->CanvasGroup();
            return {{"displayed", view->IsDisplayed()},
                    {"alpha", group ? group->Alpha() : 0.0f},
                    {"moves", counter ? counter->Text() : std::string()},
                    {"slots", slots},
                    {"combo", view->CurrentCombo()},
                    {"onLoose", view->IsOnLoose()}};
        });
}

}  // namespace mw
