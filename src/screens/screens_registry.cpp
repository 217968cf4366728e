/*
 * Registers the screens' component types and gives an automation driver commands to read the
 * screens and press their controls. The commands defined here find their screen or panel when they
 * run, not when they are registered, and throw CommandError if it is not there. The read commands
 * build a JSON snapshot, partly through the small state helpers, whose null marks something absent
 * or inactive. The press commands call the view's methods directly, so the retry offer and the
 * wheel are first checked for being on show, while continue and skip are passed on without such a
 * test.
 */
#include "screens/screens_registry.h"

#include "platform/core/command_table.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry_impl.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_group.h"
#include "screens/base/failure_view.h"
#include "screens/base/game_view.h"
#include "screens/base/main_menu_view.h"
#include "screens/base/main_menu_view_lite.h"
#include "screens/base/success_view.h"
#include "screens/failure/customizable_failure_view.h"
#include "screens/game/customizable_game_view.h"
#include "screens/game/kv_game_view.h"
#include "screens/game/onboarding_hand.h"
#include "screens/game/puzzle_game_view.h"
#include "screens/game/ui_validation_feedback.h"
#include "screens/menu/kv_main_menu_view.h"
#include "screens/menu/menu_coins_button.h"
#include "screens/rewards/coins_translate_anim.h"
#include "screens/rewards/currency_panel.h"
#include "screens/splash/splash_view.h"
#include "screens/success/alternate_second_screens.h"
#include "screens/success/bonus_level_image.h"
#include "screens/success/customizable_succes_view.h"
#include "screens/success/fortune_wheel.h"
#include "screens/success/kv_succes_view.h"
#include "screens/success/puzzle_succes_view.h"
#include "screens/success/second_panel_commands.h"
#include "screens/success/win_screen_unlock.h"

namespace mw {

void RegisterScreenTypes() {
    using namespace BaseTemplate;
    // The list mixes types of BaseTemplate with types of mw itself; the using directive above lets
    // both be named without a prefix.
    RegisterTypes<GameView, FailureView, SuccessView, MainMenuView, MainMenuViewLite, CustomizableGameView,
                  PuzzleGameView, KVGameView, UIValidationFeedback, OnboardingHand, SplashView,
                  CustomizableSuccesView, KVSuccesView, PuzzleSuccesView, CustomizableFailureView,
                  RV_FortuneWheel, FortuneWheel_ABTest, BonusLevelImage, CurrencyPanel, CoinsTranslateAnim,
                  CustomizableMainMenuView, KVMainMenuView, WinScreenUnlock, AlternativeSecondWinScreen,
                  KVAlternateSecondScreen, WorldAlternateScreen, MenuCoinsButton>();
}

namespace {

// Null and 0 say different things. Null is a group that is not set, or is switched off itself or
// through a parent; 0 is an active group that is still fully transparent. Halfway through a linear
// fade from 0 to 1 the answer is about 0.5.
nlohmann::json GroupState(const Ref<UIGroup>& ref) {
    const UIGroup* g = ref.Get();
    if (!g || !g->Owner().ActiveInHierarchy()) return nullptr;
    return g->Alpha();
}

// An unset label and a label with no text both read as an empty string, so a driver cannot tell
// them apart from this value.
std::string TextOf(const Ref<Label>& ref) {
    const Label* l = ref.Get();
    return l ? l->Text() : std::string();
}

// Without a panel the answer is null. The screen commands pass that null on as a plain value,
// while read_currency_panel turns it into an error.
nlohmann::json CurrencyState() {
    CurrencyPanel* panel = CurrencyPanel::Find();
    if (!panel) return nullptr;
    // nlohmann::json makes an object of these braces because each entry is a pair that starts with
    // a string. One entry of another shape would turn the whole value into an array.
    return {{"shown", panel->ShownValue()},
            {"updating", panel->Updating()},
            {"step", panel->AmountPerInterval()}};
}

// Takes a plain pointer so that callers can hand over an unset reference's nullptr; that and an
// inactive wheel both give null.
nlohmann::json WheelState(const RV_FortuneWheel* wheel) {
    if (!wheel || !wheel->Owner().ActiveInHierarchy()) return nullptr;
    // The multiplier is the one of the sector the needle is in at this moment, so while the wheel
    // sweeps two reads can differ. It is a live reading, separate from the stored reward fields
    // beside it.
    return {{"angle", wheel->NeedleAngle()},
            {"sector", wheel->CurrentSector()},
            {"multiplier", wheel->Multiplier(wheel->CurrentSector())},
            {"reward", wheel->reward},
            {"rewardMultiplied", wheel->reward_multiplicated},
            {"sweeping", wheel->Sweeping()},
            {"claimPending", wheel->IsButtonClicked()},
            {"rewardGiven", wheel->RewardGiven()},
            {"regularShown", wheel->RegularButtonShown()}};
}

}  // namespace

void RegisterScreenCommands() {
    // The second panel's commands come in through this call, so a caller of RegisterScreenCommands
    // need not register them separately.
    RegisterSecondPanelCommands();
    using namespace BaseTemplate;
    CommandTable::Global().Add(
        "read_hud", "the in-game screen: shown, move counter text, filled slots, combo, loss display",
        [](Engine&, const nlohmann::json&) -> nlohmann::json {
            KVGameView* view = KVGameView::Instance();
            if (!view) throw CommandError("no KVGameView in the scene");
            nlohmann::json slots = nlohmann::json::array();
            // An unset reference is left out, but a slot without a colour still adds a null. Three
            // set slots with only the middle one unfilled give a name, null, a name; an entry's
            // position matches its place in Feedbacks() only if no earlier reference is unset.
            for (const Ref<UIValidationFeedback>& s : view->Feedbacks()) {
                const UIValidationFeedback* slot = s.Get();
                if (!slot) continue;
                if (!slot->Activated() || !slot->Color()) {
                    slots.push_back(nullptr);
                } else {
                    // Color() can be dereferenced here because the test above sends a slot without
                    // a colour to the null branch.
                    slots.push_back(ToString(slot->Color()->Type));
                }
            }
            // The label and the group may both be unset; the reply then carries an empty text and
            // alpha 0 instead of failing.
            const Label* counter = view->_moveCountLabel.Get();
            const UIGroup* group = view->CanvasGroup();
            return {{"displayed", view->IsDisplayed()},
                    {"alpha", group ? group->Alpha() : 0.0f},
                    {"moves", counter ? counter->Text() : std::string()},
                    {"slots", slots},
                    {"combo", view->CurrentCombo()},
                    {"onLoose", view->IsOnLoose()}};
        });
    CommandTable::Global().Add("read_success_screen",
                               "the success screen: shown, alpha, each group's alpha (null: not used), "
                               "title, stars, counted reward, "
                               "credited, the wheel, the retry offer, the currency panel",
                               [](Engine&, const nlohmann::json&) -> nlohmann::json {
                                   auto* view =
                                       dynamic_cast<CustomizableSuccesView*>(SuccessView::Instance());
                                   // The cast gives nullptr both when no success view exists and
                                   // when the one present is not a CustomizableSuccesView, so the
                                   // two cases share this error.
                                   if (!view) throw CommandError("no success screen in the scene");
                                   const UIGroup* group = view->CanvasGroup();
                                   // Only KVSuccesView has a retry offer to ask about. On another
                                   // kind of success view kv is nullptr and "retryShown" reads
                                   // false rather than raising an error.
                                   auto* kv = dynamic_cast<KVSuccesView*>(view);
                                   const SceneObject* skip = view->_skipAnimationsCollider.Get();
                                   // Everything is read within one call, so the values describe
                                   // the same moment. "reward" is the number the view reports and
                                   // "rewardText" the text in its label, which lets a driver
                                   // compare the two.
                                   return {{"displayed", view->IsDisplayed()},
                                           {"alpha", group ? group->Alpha() : 0.0f},
                                           {"groups",
                                            {{"score", GroupState(view->_scoreGroup)},
                                             {"message", GroupState(view->_messageGroup)},
                                             {"reward", GroupState(view->_RewardGroup)},
                                             {"continue", GroupState(view->_continueButtonGroup)},
                                             {"rv", GroupState(view->_RVGroup)},
                                             {"delayedRV", GroupState(view->_delayedRVGroup)},
                                             {"secondPanel", GroupState(view->_secondPanelGroup)}}},
                                           {"skipShown", skip && skip->ActiveInHierarchy()},
                                           {"title", TextOf(view->_levelCompletedLabel)},
                                           {"praise", TextOf(view->_niceMessageLabel)},
                                           {"stars", view->StarsShown()},
                                           {"reward", view->ShownReward()},
                                           {"rewardText", TextOf(view->_rewardText)},
                                           {"credited", view->RewardCredited()},
                                           {"secondPanelShown", view->SecondPanelShown()},
                                           {"retryShown", kv && kv->RetryShown()},
                                           {"wheel", WheelState(view->_fortuneWheel.Get())},
                                           {"currency", CurrencyState()}};
                               });
    CommandTable::Global().Add(
        "press_success_screen",
        "press a control of the success screen: {\"control\": "
        "\"continue\"/\"skip\"/\"retry\"/\"wheel_video\"/"
        "\"wheel_regular\"}",
        [](Engine&, const nlohmann::json& args) -> nlohmann::json {
            auto* view = dynamic_cast<CustomizableSuccesView*>(SuccessView::Instance());
            if (!view) throw CommandError("no success screen in the scene");
            // A missing "control" becomes an empty string, which matches no branch and ends in the
            // unknown control error. A value that is not a string makes nlohmann::json throw its
            // own type error here.
            const std::string control = args.value("control", "");
            if (control == "continue") {
                view->OnContinueButton();
            } else if (control == "skip") {
                // This completes the show tweens on the view directly, so it does not depend on
                // the skip control being up.
                view->CompleteShowTweens();
            } else if (control == "retry") {
                auto* kv = dynamic_cast<KVSuccesView*>(view);
                // The test on kv has to come first: it is nullptr on a view of another type, and
                // RetryShown() must not be called through it.
                if (!kv || !kv->RetryShown()) throw CommandError("no retry offer on show");
                kv->OnRetry();
            } else if (control == "wheel_video" || control == "wheel_regular") {
                RV_FortuneWheel* wheel = view->_fortuneWheel.Get();
                if (!wheel || !wheel->Owner().ActiveInHierarchy())
                    throw CommandError("no fortune wheel on show");
                // Only the regular claim has to wait until its button is shown. The video claim is
                // accepted as soon as the wheel is active.
                if (control == "wheel_regular" && !wheel->RegularButtonShown())
                    throw CommandError("the regular claim is not shown yet");
                // Both claims go through one method; true asks for the video claim, false for the
                // regular one.
                wheel->ButtonClicked(control == "wheel_video");
            } else {
                throw CommandError("unknown control \"" + control + "\"");
            }
            // The wheel is read after the press, so the reply holds what the press changed at
            // once. Changes that come on later frames need a new read_success_screen.
            return {{"pressed", control}, {"wheel", WheelState(view->_fortuneWheel.Get())}};
        });
    CommandTable::Global().Add(
        "read_failure_screen",
        "the failure screen: shown, alpha, each group's alpha (null: not used), title, word, emoji",
        [](Engine&, const nlohmann::json&) -> nlohmann::json {
            auto* view = dynamic_cast<CustomizableFailureView*>(FailureView::Instance());
            // As on the success screen, a failure view of another type counts as no screen.
            if (!view) throw CommandError("no failure screen in the scene");
            const UIGroup* group = view->CanvasGroup();
            // The groups follow the rule of GroupState, so a driver can wait for a group's alpha
            // to reach 1 and treat null as a group this screen does not use.
            return {{"displayed", view->IsDisplayed()},
                    {"alpha", group ? group->Alpha() : 0.0f},
                    {"groups",
                     {{"header", GroupState(view->_HeaderGroup)},
                      {"score", GroupState(view->_scoreGroup)},
                      {"reward", GroupState(view->_RewardGroup)},
                      {"continue", GroupState(view->_continueButtonGroup)},
                      {"rv", GroupState(view->_RVGroup)}}},
                    {"title", TextOf(view->_levelLabel)},
                    {"word", TextOf(view->_failMessageImage)},
                    {"emoji", view->EmojiIndex()},
                    {"reward", view->ShownReward()},
                    {"currency", CurrencyState()}};
        });
    CommandTable::Global().Add(
        "press_failure_screen", "press a control of the failure screen: {\"control\": \"continue\"/\"skip\"}",
        [](Engine&, const nlohmann::json& args) -> nlohmann::json {
            auto* view = dynamic_cast<CustomizableFailureView*>(FailureView::Instance());
            if (!view) throw CommandError("no failure screen in the scene");
            // The same reading of "control" as in press_success_screen: left out, it ends in the
            // error below.
            const std::string control = args.value("control", "");
            if (control == "continue") {
                view->OnContinueButton();
            } else if (control == "skip") {
                view->CompleteShowTweens();
            } else {
                throw CommandError("unknown control \"" + control + "\"");
            }
            // The reply only confirms which control was passed on; the effect is to be read with
            // read_failure_screen.
            return {{"pressed", control}};
        });
    CommandTable::Global().Add("read_currency_panel", "the coin counter: shown value, counting, step",
                               [](Engine&, const nlohmann::json&) -> nlohmann::json {
                                   nlohmann::json state = CurrencyState();
                                   // Here the panel is the whole subject of the command, so its
                                   // absence is an error instead of the null seen in the screen
                                   // snapshots.
                                   if (state.is_null()) throw CommandError("no currency panel in the scene");
                                   return state;
                               });
}

}  // namespace mw
