/*
 * Runs the main menu: Init picks the title form and subscribes to the game manager, OnStart wires
 * the buttons, and the physics step keeps the No-Ads button in line with the stored purchases. The
 * level text is written when OnLevelReady fires, and a play tap moves the global state to GAME.
 * Managers are cached in Init and checked at each use, so a scene without them leaves the menu
 * idle.
 */
#include "screens/base/main_menu_view.h"

#include "framework/game_manager/game_manager.h"
#include "framework/roles/meta_panel_roles.h"
#include "framework/roles/purchases_roles.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "screens/base/view_impl.h"

namespace mw::BaseTemplate {

// Both menus derive from this one instantiation through MainMenuCommon, so the lite menu's source
// needs none of its own.
template class View<MainMenuView, IMainMenuView>;

void MainMenuCommon::Describe(TypeBuilder<MainMenuCommon>& t) {
    t.Field("m_TitleImage", &MainMenuCommon::m_TitleImage);
    t.Field("m_Title", &MainMenuCommon::m_Title);
    t.Field("m_Level", &MainMenuCommon::m_Level);
    t.Field("m_TitleDisplay", &MainMenuCommon::m_TitleDisplay);
    t.Field("m_LevelPrefix", &MainMenuCommon::m_LevelPrefix);
    t.Field("_playButton", &MainMenuCommon::_playButton);
    t.Field("_noAdsButton", &MainMenuCommon::_noAdsButton);
}

void MainMenuView::Describe(TypeBuilder<MainMenuView>& t) {
    t.Field("m_TapToPlay", &MainMenuView::m_TapToPlay);
    t.Field("m_PlayCollider", &MainMenuView::m_PlayCollider);
}

void MainMenuCommon::Init() {
    MainMenuViewBase::Init();
    m_GSMManager = GlobalStateManager::Instance();
    switch (m_TitleDisplay) {
        case TitleDisplayMode::IMAGE:
            if (Label* title = m_Title.Get()) title->Owner().SetActive(false);
            if (Image* image = m_TitleImage.Get()) image->Owner().SetActive(true);
            break;
        case TitleDisplayMode::TEXT:
            if (Image* image = m_TitleImage.Get()) image->Owner().SetActive(false);
            if (Label* title = m_Title.Get()) title->Owner().SetActive(true);
            break;
        default:
            Log::Warning("Title display mode not found");
            break;
    }
    m_GameManager = GameManager::Instance();
    if (GameManager* gm = m_GameManager.Get()) {
        // A non-zero id means already subscribed, so a repeated Init does not write the level text
        // twice per event.
        if (_levelReady == 0) {
            // The callback holds a Ref and tests it, so an event that comes after this menu is
            // gone does nothing.
            Ref<MainMenuCommon> self(this);
            _levelReady = gm->OnLevelReady.Subscribe([self] {
                if (self) self->HandleOnLevelReady();
            });
        }
    }
}

void MainMenuCommon::OnStart() {
    if (Button* button = _playButton.Get()) {
        Ref<MainMenuCommon> self(this);
        button->OnClick.Subscribe([self] {
            if (self) self->OnPlayLevel();
        });
    }
    if (Button* button = _noAdsButton.Get()) {
        button->OnClick.Subscribe([] {
            if (INoAdsPanel* panel = FindPartner<INoAdsPanel>()) panel->Open();
        });
    }
    UpdateNoAdsButton();
}

// Polled each step, so a purchase hides the button without the menu being told of it.
void MainMenuCommon::OnPhysicsStep() {
    UpdateNoAdsButton();
}

void MainMenuCommon::UpdateNoAdsButton() {
    Button* button = _noAdsButton.Get();
    if (!button) return;
    const PreferenceStore& prefs = GetEngine().Prefs();
    INoAdsPanel* panel = FindPartner<INoAdsPanel>();
    // The panel decides which purchase counts: with the premium offer in use only
    // "bg_no_ads_premium" hides the button, otherwise only "bg_no_ads" does.
    const bool bought = panel && panel->UsePremiumOffer() ? prefs.GetInt("bg_no_ads_premium", 0) == 1
                                                          : prefs.GetInt("bg_no_ads", 0) == 1;
    // No panel in the scene: nothing to open.
    const bool show = panel && !bought;
    // Switched only on a change, since this runs every physics step.
    if (button->Owner().ActiveSelf() != show) button->Owner().SetActive(show);
}

void MainMenuCommon::OnDestroyed() {
    // The id from Init is given back before the base tears down, then cleared so that a later Init
    // could subscribe again.
    if (GameManager* gm = m_GameManager.Get()) gm->OnLevelReady.Unsubscribe(_levelReady);
    _levelReady = 0;
    MainMenuViewBase::OnDestroyed();
}

std::string MainMenuCommon::LevelText() const {
    GameManager* gm = m_GameManager.Get();
    // The stored level counts from 0, so level 4 reads "LEVEL : 5" with the default prefix;
    // without a game manager the text shows level 1.
    const int level = gm ? gm->CurrentLevel() : 0;
    return m_LevelPrefix + std::to_string(level + 1);
}

void MainMenuView::HandleOnLevelReady() {
    Label* label = m_Level.Get();
    if (!label) return;
    GameManager* gm = m_GameManager.Get();
    label->SetText(gm && gm->IsBonusLevel() ? std::string("BONUS LEVEL") : LevelText());
}

void MainMenuView::OnPlayLevel() {
    GameManager* gm = m_GameManager.Get();
    // A tap before the level is set up is dropped, not queued; the player has to tap again.
    if (!gm || !gm->IsLevelSetup()) return;
    // A scene without a shop panel does not hold the start back.
    if (IShopPanel* shop = FindPartner<IShopPanel>(); shop && shop->IsOpen()) return;
    if (GlobalStateManager* gs = m_GSMManager.Get()) gs->ChangeGameState(GameState::GAME);
}

}  // namespace mw::BaseTemplate
