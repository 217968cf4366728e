#pragma once
// MainMenuView: the template's screen of the MAIN_MENU state: a title (text or image), the level
// text written once at scene start, and the play control that starts the level.
#include <cstdint>
#include <string>

#include "framework/state/global_state_manager.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "screens/base/view.h"

namespace mw {
class Button;
class Image;
class Label;
class SceneObject;
}  // namespace mw

namespace mw::BaseTemplate {

class GameManager;
class MainMenuView;

enum class TitleDisplayMode : std::int32_t { TEXT = 0, IMAGE = 1 };

using MainMenuViewBase = View<MainMenuView, IMainMenuView>;

// The part both main menus share; the two differ in the bonus-level text and the play control.
class MainMenuCommon : public MainMenuViewBase {
  public:
    using Super = MainMenuViewBase;
    static void Describe(TypeBuilder<MainMenuCommon>& t);

    // Title mode, then subscribes the level text to the game manager's OnLevelReady.
    void Init() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnDestroyed() override;
    virtual void HandleOnLevelReady() = 0;
    virtual void OnPlayLevel() = 0;

    // Designer values.
    Ref<Image> m_TitleImage;
    Ref<Label> m_Title;
    Ref<Label> m_Level;
    TitleDisplayMode m_TitleDisplay = TitleDisplayMode::TEXT;
    std::string m_LevelPrefix = "LEVEL : ";
    // The panel's play control.
    Ref<Button> _playButton;
    // Opens the No-Ads offers; hidden once they are bought.
    Ref<Button> _noAdsButton;

  protected:
    void UpdateNoAdsButton();
    // m_LevelPrefix and the 1-based current level.
    std::string LevelText() const;

    Ref<GameManager> m_GameManager;
    Ref<GlobalStateManager> m_GSMManager;

  private:
    SubscriptionId _levelReady = 0;
};

class MainMenuView : public MainMenuCommon {
    MW_COMPONENT(MainMenuView, MainMenuCommon)

  public:
    static void Describe(TypeBuilder<MainMenuView>& t);

    // The level text; "BONUS LEVEL" on a bonus level.
    void HandleOnLevelReady() override;
    // Starts the level (GAME) once the game manager is set up and the shop is not open.
    void OnPlayLevel() override;

    // Designer values, used by the game's main menu.
    Ref<SceneObject> m_TapToPlay;
    Ref<SceneObject> m_PlayCollider;
};

}  // namespace mw::BaseTemplate

namespace mw {
template <>
struct EnumNames<BaseTemplate::TitleDisplayMode> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"TEXT", "IMAGE"};
    static constexpr long long values[] = {0, 1};
};
}  // namespace mw
