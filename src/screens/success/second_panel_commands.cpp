/*
 * Lets a command caller read and press the success screen's second panel. Both commands look up
 * the unlock panel and the alternate offer afresh on each call, so no pointer outlives a scene.
 * The reading command reports absent things as null, while the pressing command throws a
 * CommandError when its target is not on show. Presses go to the panel's own button handlers, so
 * they follow the same path as a player's tap.
 */
#include "screens/success/second_panel_commands.h"

#include <nlohmann/json.hpp>

#include "framework/roles/inventory_roles.h"
#include "platform/core/command_table.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/label.h"
#include "screens/success/alternate_second_screens.h"
#include "screens/success/customizable_succes_view.h"
#include "screens/success/win_screen_unlock.h"

namespace mw {

namespace {

// Null stands for a label that is missing or hidden, which lets the caller tell it apart from a
// visible label with empty text.
nlohmann::json TextOrNull(const Ref<Label>& ref) {
    const Label* l = ref.Get();
    if (!l || !l->Owner().ActiveInHierarchy()) return nullptr;
    return l->Text();
}

// An object counts as shown only if its parents are active too.
bool Shown(const Ref<SceneObject>& ref) {
    const SceneObject* o = ref.Get();
    return o && o->ActiveInHierarchy();
}

// The success screen's unlock panel, shown or not.
WinScreenUnlock* UnlockPanel() {
    // Null when there is no success screen, when it is of another class, or when its unlock slot
    // is empty or holds another type.
    auto* screen = dynamic_cast<BaseTemplate::CustomizableSuccesView*>(BaseTemplate::SuccessView::Instance());
    return screen ? dynamic_cast<WinScreenUnlock*>(screen->_winScreenUnlock.Get()) : nullptr;
}

// The offer on show: the first alternate screen that was shown in this scene.
AlternativeSecondWinScreen* ShownAlternate(Engine& engine) {
    for (AlternativeSecondWinScreen* s : engine.FindAll<AlternativeSecondWinScreen>())
        if (s->Shown()) return s;
    return nullptr;
}

}  // namespace

void RegisterSecondPanelCommands() {
    CommandTable::Global().Add(
        "read_unlock_progress",
        "the skin-unlock progress: the next skin of the success-screen list and its stored ratio, the lent "
        "skin, the search start, and the panel (set up, item, ratio, texts, video/continue/effect shown) "
        "and the alternate offer on show",
        [](Engine& engine, const nlohmann::json&) -> nlohmann::json {
            PreferenceStore& prefs = engine.Prefs();
            IInventory* inventory = FindPartner<IInventory>();
            WinScreenUnlock* panel = UnlockPanel();
            const auto* list = inventory ? &inventory->WinscreenUnlockableObjects() : nullptr;
            // Turns an index into the skin's label. The index may be -1 or come from an old
            // preference, so a value outside the list, an empty entry or a missing inventory gives
            // null.
            auto labelAt = [&](int i) -> nlohmann::json {
                if (!list || i < 0 || i >= static_cast<int>(list->size()) ||
                    !(*list)[static_cast<std::size_t>(i)])
                    return nullptr;
                return (*list)[static_cast<std::size_t>(i)]->label;
            };
            // The search only reads preferences, so asking for the next skin does not advance any
            // progress. -1 means nothing is left or there is no panel.
            const int next = panel ? panel->GetNextObjectIndex() : -1;
            // Without a stored value this is -1, and labelAt then reports the lent skin as null.
            const int tasting = prefs.GetInt("tasting_skin", -1);
            nlohmann::json out = {{"next", next},
                                  {"item", labelAt(next)},
                                  {"ratio", next >= 0 && panel ? nlohmann::json(panel->StoredRatio(next))
                                                               : nlohmann::json(nullptr)},
                                  {"currentWinscreenObject", prefs.GetInt("CurrentWinscreenObject", 0)},
                                  {"tasting", tasting},
                                  {"lentSkin", labelAt(tasting)},
                                  {"skinBeforeTasting", prefs.GetString("skin_before_tasting")},
                                  {"allowTaste", prefs.GetInt("allow_taste", 0)}};
            // The shown item, ratio and texts are filled by Setup, so before it has run the panel
            // is reported as null instead of with start values.
            if (panel && panel->IsSetUp()) {
                out["panel"] = {{"index", panel->ShownItemIndex()},
                                {"item", panel->ShownItem() ? nlohmann::json(panel->ShownItem()->label)
                                                            : nlohmann::json(nullptr)},
                                {"ratio", panel->CurrentUnlockRatio()},
                                {"storedRatio", panel->StoredRatio(panel->ShownItemIndex())},
                                {"tasting", panel->Tasting()},
                                {"gauge", TextOrNull(panel->jaugeText)},
                                {"button", TextOrNull(panel->buttonText)},
                                {"enjoy", TextOrNull(panel->EnjoyThisSkinLabel)},
                                {"videoShown", Shown(panel->rvGroup)},
                                {"continueShown", Shown(panel->continueGroup)},
                                {"fxShown", Shown(panel->fx)}};
            } else {
                out["panel"] = nullptr;
            }
            if (AlternativeSecondWinScreen* alt = ShownAlternate(engine)) {
                // Only this class has the gold choice; for other offers "gold" reads false.
                auto* kv = dynamic_cast<KVAlternateSecondScreen*>(alt);
                out["alternate"] = {
                    {"type", alt->TypeName()}, {"gold", kv ? kv->UseGold() : false}, {"done", alt->Done()}};
            } else {
                out["alternate"] = nullptr;
            }
            return out;
        });
    CommandTable::Global().Add(
        "press_second_panel",
        "press a control of the success screen's second panel: {\"control\": \"video\"/\"continue\"} "
        "(the unlock panel), or \"offer_video\" (the alternate offer on show)",
        [](Engine& engine, const nlohmann::json& args) -> nlohmann::json {
            // A missing "control" becomes an empty string and ends in one of the errors below.
            const std::string control = args.value("control", "");
            // Handled before the unlock panel is looked up, because an alternate offer can be on
            // show without that panel.
            if (control == "offer_video") {
                AlternativeSecondWinScreen* alt = ShownAlternate(engine);
                if (!alt) throw CommandError("no alternate offer on show");
                alt->PlayRVButtonCallback();
                // "done" is read right after the press, so an offer that waits for its video can
                // still report false here.
                return {{"pressed", control}, {"done", alt->Done()}};
            }
            WinScreenUnlock* panel = UnlockPanel();
            // The panel's video handler returns silently when it is inactive or not set up;
            // checking here gives the caller an error instead.
            if (!panel || !panel->IsSetUp() || !panel->Owner().ActiveInHierarchy())
                throw CommandError("no unlock panel on show");
            if (control == "video") {
                // The video group is hidden once a video has paid, so a second video press on the
                // same panel fails here.
                if (!Shown(panel->rvGroup)) throw CommandError("the video offer is not on show");
                panel->RV_ButtonClicked();
            } else if (control == "continue") {
                panel->Continue();
            } else {
                throw CommandError("unknown control \"" + control + "\"");
            }
            // Confirms the press only. Whether a video started is not known here, since the
            // handler returns nothing and just logs a refusal.
            return {{"pressed", control}};
        });
}

}  // namespace mw
