/*
 * Runs the main menu in two layers: a configurable view that fades its button groups, guards the
 * play press and slides the shop button, and a derived view that adds a promotion card and a
 * backdrop. Show zeroes the groups' alpha before starting their fades, then calls the base view.
 * The physics step keeps the shop notification and the derived view's objects in line with the
 * preferences and the shop's state. Show and Hide share the shop button's remembered home
 * position.
 */
#include "screens/menu/kv_main_menu_view.h"

#include "framework/game_manager/game_manager.h"
#include "framework/roles/inventory_roles.h"
#include "framework/roles/meta_panel_roles.h"
#include "framework/roles/purchases_roles.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/preference_store.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_group.h"
#include "puzzle/rules/kv_game_manager.h"

namespace mw::BaseTemplate {

namespace {
// Acts only when the state differs, so the physics steps can call it repeatedly without switching
// the object again. An empty reference is ignored.
void SetShown(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* p = o.Get(); p && p->ActiveSelf() != on) p->SetActive(on);
}
IShopPanel* Shop() {
    return FindPartner<IShopPanel>();
}
// No shop partner counts as closed.
bool ShopOpen() {
    IShopPanel* shop = Shop();
    return shop && shop->IsOpen();
}
}  // namespace

void CustomizableMainMenuView::Describe(TypeBuilder<CustomizableMainMenuView>& t) {
    t.Field("_minSkipDuration", &CustomizableMainMenuView::_minSkipDuration);
    t.Field("_showSideButtonsGroup", &CustomizableMainMenuView::_showSideButtonsGroup);
    t.Field("_sideButtonsGroup", &CustomizableMainMenuView::_sideButtonsGroup);
    t.Field("_sideButtonsGroupDelayBefore", &CustomizableMainMenuView::_sideButtonsGroupDelayBefore);
    t.Field("_sideButtonsGroupApparitionDuration",
            &CustomizableMainMenuView::_sideButtonsGroupApparitionDuration);
    t.Field("_storeComingSoon", &CustomizableMainMenuView::_storeComingSoon);
    t.Field("_storeNotif", &CustomizableMainMenuView::_storeNotif);
    t.Field("_storeComingSoonObject", &CustomizableMainMenuView::_storeComingSoonObject);
    t.Field("_storeNotifObject", &CustomizableMainMenuView::_storeNotifObject);
    t.Field("_shopButton", &CustomizableMainMenuView::_shopButton);
    t.Field("_showIncrementalButtonsGroup", &CustomizableMainMenuView::_showIncrementalButtonsGroup);
    t.Field("_incrementalButtonsGroup", &CustomizableMainMenuView::_incrementalButtonsGroup);
    t.Field("_incrementalButtonsGroupDelayBefore",
            &CustomizableMainMenuView::_incrementalButtonsGroupDelayBefore);
    t.Field("_incrementalButtonsGroupApparitionDuration",
            &CustomizableMainMenuView::_incrementalButtonsGroupApparitionDuration);
    t.Field("_showGalleryButtonsGroup", &CustomizableMainMenuView::_showGalleryButtonsGroup);
    t.Field("_gallery", &CustomizableMainMenuView::_gallery);
    t.Field("_galleryButton", &CustomizableMainMenuView::_galleryButton);
}

void KVMainMenuView::Describe(TypeBuilder<KVMainMenuView>& t) {
    t.Field("CrossPromotion", &KVMainMenuView::CrossPromotion);
    t.Field("BlackBackground", &KVMainMenuView::BlackBackground);
}

void CustomizableMainMenuView::OnStart() {
    MainMenuView::OnStart();
    if (Button* button = _shopButton.Get()) {
        // The handler holds a Ref and tests it at press time, so a press that arrives after the
        // menu is gone does nothing. ShowShop is virtual, so a derived view's override is the one
        // that runs.
        Ref<CustomizableMainMenuView> self(this);
        button->OnClick.Subscribe([self] {
            if (self) self->ShowShop();
        });
    }
    if (Button* button = _galleryButton.Get()) {
        Ref<CustomizableMainMenuView> self(this);
        button->OnClick.Subscribe([self] {
            if (self) self->ShowGallery();
        });
    }
}

// Fades from whatever alpha the group has now and does not reset it, so Show must set the alpha to
// 0 first. A group that is not shown is deactivated at once, without a fade.
void CustomizableMainMenuView::FadeGroup(const Ref<UIGroup>& group, bool shown, float delay, float duration) {
    UIGroup* g = group.Get();
    if (!g) return;
    if (!shown) {
        g->Owner().SetActive(false);
        return;
    }
    g->Owner().SetActive(true);
    Tween::To<float>(
        g, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, 1.0f, duration)
        .SetDelay(delay)
        .SetUnscaled();
}

void CustomizableMainMenuView::Show(bool isInstant) {
    if (UIGroup* g = _sideButtonsGroup.Get()) g->SetAlpha(0);
    if (UIGroup* g = _incrementalButtonsGroup.Get()) g->SetAlpha(0);
    // An instant show restarts the press guard only within the first 0.1 seconds after the level
    // loads. Later instant shows keep the old _showTime, so play can be pressed at once if the
    // guard has already run out.
    if (!isInstant || Time::SinceLevelLoad() < 0.1) {
        _showTime = Time::UnscaledNow();
        if (SceneObject* tap = m_TapToPlay.Get())
            if (UIGroup* g = tap->GetComponent<UIGroup>()) {
                g->SetAlpha(0);
                // The prompt starts to appear after _minSkipDuration, the same wait that
                // OnPlayLevel enforces, so it is not seen before a press can count.
                Tween::To<float>(
                    g, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, 1.0f, 0.2f)
                    .SetDelay(_minSkipDuration)
                    .SetUnscaled();
            }
    }
    UpdateNoAdsButton();
    FadeGroup(_sideButtonsGroup, _showSideButtonsGroup, _sideButtonsGroupDelayBefore,
              _sideButtonsGroupApparitionDuration);
    if (_showSideButtonsGroup) {
        SetShown(_storeComingSoonObject, _storeComingSoon);
        SetShown(_storeNotifObject, _storeNotif);
    }
    FadeGroup(_incrementalButtonsGroup, _showIncrementalButtonsGroup, _incrementalButtonsGroupDelayBefore,
              _incrementalButtonsGroupApparitionDuration);
    SetShown(_gallery, _showGalleryButtonsGroup);
    // Undoes the sideways slide of an earlier Hide. Until such a slide has recorded the home
    // position there is nothing to restore, and the button stays where the layout put it.
    if (Button* shop = _shopButton.Get(); shop && _shopButtonHomeKnown)
        if (auto* rt = shop->Owner().GetComponent<RectTransform>()) rt->SetAnchoredPosition(_shopButtonHome);
    MainMenuView::Show(isInstant);
    // Called after the base Show, so in gallery mode the level label, tap prompt and play collider
    // are switched off last.
    HandleOnLevelReady();
}

// Gallery mode replaces the base handling entirely: nothing on the menu itself offers to start a
// level.
void CustomizableMainMenuView::HandleOnLevelReady() {
    if (_showGalleryButtonsGroup) {
        if (Label* level = m_Level.Get()) level->SetEnabled(false);
        SetShown(m_TapToPlay, false);
        SetShown(m_PlayCollider, false);
        return;
    }
    MainMenuView::HandleOnLevelReady();
}

void CustomizableMainMenuView::OnPlayLevel() {
    // Presses inside the guard are dropped, not queued. With the default 0.5, a menu shown at 10.0
    // ignores a press at 10.4 and accepts one at 10.6.
    if (!(Time::UnscaledNow() - _showTime > _minSkipDuration)) return;
    Log::Info("unscaledTime : " + std::to_string(Time::UnscaledNow()) + ",_minSkipDuration " +
              std::to_string(_minSkipDuration));
    MainMenuView::OnPlayLevel();
}

// An animated hide slides the shop button out first, and the base Hide runs only when that slide
// completes. Instant hides, and menus without a shop button or its rectangle, go straight to the
// base.
void CustomizableMainMenuView::Hide(bool isInstant) {
    Button* shop = _shopButton.Get();
    if (isInstant || !shop) {
        MainMenuView::Hide(isInstant);
        return;
    }
    auto* rt = shop->Owner().GetComponent<RectTransform>();
    if (!rt) {
        MainMenuView::Hide(false);
        return;
    }
    // Recorded only once, before the first slide. Reading it on every hide could take a displaced
    // position as home: with home x at -100 the slide ends at 156, and a second reading there
    // would aim at 412.
    if (!_shopButtonHomeKnown) {
        _shopButtonHome = rt->AnchoredPosition();
        _shopButtonHomeKnown = true;
    }
    Ref<CustomizableMainMenuView> self(this);
    Tween::To<glm::vec2>(
        rt, [rt] { return rt->AnchoredPosition(); }, [rt](glm::vec2 v) { rt->SetAnchoredPosition(v); },
        _shopButtonHome + glm::vec2(256, 0), 0.35f)
        .SetUnscaled()
        .OnComplete([self] {
            // The qualified call goes to the base Hide directly; a virtual call would start the
            // slide again.
            if (auto* menu = self.Get()) menu->MainMenuView::Hide(false);
        });
}

void CustomizableMainMenuView::ShowShop() {
    IShopPanel* shop = Shop();
    if (!shop) return;
    GetEngine().GetModule<Audio>().Play("button");
    shop->Open();
    // Hides instantly, so the shop button does not slide while the shop is open.
    Hide(true);
}

void CustomizableMainMenuView::ShowGallery() {
    if (IGalleryPanel* gallery = FindPartner<IGalleryPanel>()) gallery->Open();
}

void CustomizableMainMenuView::OnPhysicsStep() {
    MainMenuView::OnPhysicsStep();
    IInventory* inventory = FindPartner<IInventory>();
    const PreferenceStore& prefs = GetEngine().Prefs();
    // The affordability answer is reused until the inventory, the store or the store's revision
    // changes, which spares a search for the cheapest item on each physics step. Anything new that
    // affects the answer must change one of these three.
    if (inventory != _affordableInventory || &prefs != _affordableStore ||
        prefs.Revision() != _affordableRevision) {
        _affordableInventory = inventory;
        _affordableStore = &prefs;
        _affordableRevision = prefs.Revision();
        AssetRef<ItemObject> cheapest = inventory ? inventory->GetCheapestItem() : nullptr;
        // Having exactly the price is enough: 500 coins afford an item at 500. Without an
        // inventory or a cheapest item the result is false.
        _affordable = cheapest && prefs.GetInt("Currency", 0) >= cheapest->price;
    }
    // Overwrites the designer's value, which therefore decides the dot only until the first
    // physics step.
    _storeNotif = _affordable;
    SetShown(_storeNotifObject, _storeNotif);
}

void KVMainMenuView::Show(bool isInstant) {
    SetShown(CrossPromotion, true);
    CustomizableMainMenuView::Show(isInstant);
}

void KVMainMenuView::ShowShop() {
    // Hides the card in the same call instead of leaving it up until the next physics step.
    SetShown(CrossPromotion, false);
    CustomizableMainMenuView::ShowShop();
}

void KVMainMenuView::OnPhysicsStep() {
    GlobalStateManager* state = m_GSMManager.Get();
    if (state && state->CurrentGameState == GameState::MAIN_MENU) {
        // Quick debug mode skips the menu by moving the state straight to GAME.
        if (auto* puzzle = GetEngine().FindAny<mw::KVGameManager>(); puzzle && puzzle->QuickDebugMode) {
            state->ChangeGameState(GameState::GAME);
        } else {
            const bool open = ShopOpen();
            const bool noAds = GetEngine().Prefs().GetInt("bg_no_ads", 0) > 0;
            // Show turns the card on without reading this preference, so the step has to hide it
            // again when bg_no_ads is above 0. The backdrop follows the shop alone.
            if (!noAds) SetShown(CrossPromotion, !open);
            SetShown(BlackBackground, !open);
            if (noAds) SetShown(CrossPromotion, false);
        }
    }
    // Runs in every game state, so the notification dot stays current outside the main menu too.
    CustomizableMainMenuView::OnPhysicsStep();
}

}  // namespace mw::BaseTemplate
