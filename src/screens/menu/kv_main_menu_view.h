#pragma once
// CustomizableMainMenuView: the main menu with a short guard before the play area takes a press,
// the tap-to-play fade, the side buttons (shop, No-Ads) and incremental buttons fading in, and the
// shop button's notification dot while the player can afford a skin. KVMainMenuView: the game's
// own, with the cross-promotion card and the dark backdrop that step aside for the shop.
#include <cstdint>

#include "platform/core/ref.h"
#include "screens/base/main_menu_view.h"

namespace mw {
class Button;
class UIGroup;
}  // namespace mw

namespace mw::BaseTemplate {

class CustomizableMainMenuView : public MainMenuView {
    MW_COMPONENT(CustomizableMainMenuView, MainMenuView)

  public:
    static void Describe(TypeBuilder<CustomizableMainMenuView>& t);

    // Designer values.
    float _minSkipDuration = 0.5f;
    bool _showSideButtonsGroup = false;
    Ref<UIGroup> _sideButtonsGroup;
    float _sideButtonsGroupDelayBefore = 2.0f;
    float _sideButtonsGroupApparitionDuration = 0.5f;
    bool _storeComingSoon = false;
    bool _storeNotif = false;
    Ref<SceneObject> _storeComingSoonObject;
    Ref<SceneObject> _storeNotifObject;
    Ref<Button> _shopButton;
    bool _showIncrementalButtonsGroup = false;
    Ref<UIGroup> _incrementalButtonsGroup;
    float _incrementalButtonsGroupDelayBefore = 2.0f;
    float _incrementalButtonsGroupApparitionDuration = 0.5f;
    bool _showGalleryButtonsGroup = false;
    Ref<SceneObject> _gallery;
    // Opens the gallery over the menu (replay a reached level).
    Ref<Button> _galleryButton;

    void Show(bool isInstant) override;
    void Hide(bool isInstant) override;
    void OnPlayLevel() override;
    virtual void ShowShop();
    void ShowGallery();
    void OnPhysicsStep() override;
    void OnStart() override;
    void HandleOnLevelReady() override;

    double ShowTime() const { return _showTime; }

  protected:
    double _showTime = 0;

  private:
    void FadeGroup(const Ref<UIGroup>& group, bool shown, float delay, float duration);
    glm::vec2 _shopButtonHome{0};
    bool _shopButtonHomeKnown = false;
    // Whether the cheapest coin item is affordable, as worked out for this inventory and store
    // revision: prices and unlocks only change through the preferences.
    bool _affordable = false;
    const void* _affordableInventory = nullptr;
    const void* _affordableStore = nullptr;
    std::uint64_t _affordableRevision = 0;
};

class KVMainMenuView : public CustomizableMainMenuView {
    MW_COMPONENT(KVMainMenuView, CustomizableMainMenuView)

  public:
    static void Describe(TypeBuilder<KVMainMenuView>& t);

    Ref<SceneObject> CrossPromotion;
    Ref<SceneObject> BlackBackground;

    void Show(bool isInstant) override;
    void ShowShop() override;
    void OnPhysicsStep() override;
};

}  // namespace mw::BaseTemplate
