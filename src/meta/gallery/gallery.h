#pragma once
// The gallery: a level-select panel. Every level is a numbered cell with a picture, grouped under
// theme headers in one vertical scroll view per world; a sideways swipe (or the arrows) slides to
// the next world, completed levels show their stars, a tap replays a reached level and a bonus level
// is unlocked once by a rewarded video. Built once on its first frame; opened over the main menu.
// GalleryLevelScriptable: one level's entry. GalleryLevel: one cell's parts.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "framework/roles/meta_panel_roles.h"
#include "platform/core/asset_database.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/tween/animation_curve.h"
#include "platform/ui/sprite.h"

namespace mw {

class Button;
class Image;
class Label;
class RectTransform;
class ScrollView;
class SceneObject;
class UIGroup;

class GalleryLevelScriptable : public DataAsset {
    MW_ASSET(GalleryLevelScriptable, DataAsset)

  public:
    static void Describe(TypeBuilder<GalleryLevelScriptable>& t);

    int worldIndex = 0;
    std::string theme;
    SpriteRef thumbnailLocked;
    SpriteRef thumbnailUnlocked;
    bool isBonus = false;
    // The scene played for this cell; empty: the build index (cell index + the gallery's skip).
    // Bonus scenes sit after the regular ones in the build, so their cells name them.
    std::string scene;
};

class GalleryLevel : public Component {
    MW_COMPONENT(GalleryLevel, Component)

  public:
    static void Describe(TypeBuilder<GalleryLevel>& t);

    Ref<SceneObject> openHolder, openBackground, completedHolder, completedBackground,
        completedBackgroundBonus;
    Ref<Image> levelSprite, lockSprite;
    Ref<Label> numText;
    Ref<SceneObject> stars, star1, star1Full, star2, star2Full, star3, star3Full, rv;

    // What the cell shows, as the driver and the tests read it.
    struct State {
        bool reachable = false, completed = false, bonus = false, locked = false, picture = false, rv = false;
        int stars = -1;  // -1: no stars shown
    };
    State Read() const;
    void SetReachable(bool on) { _reachable = on; }
    void SetBonus(bool on) { _bonus = on; }
    void SetCompleted(bool on) { _completed = on; }

  private:
    bool _reachable = false, _bonus = false, _completed = false;
};

class Gallery : public Component, public IGalleryPanel {
    MW_COMPONENT(Gallery, Component)

  public:
    static void Describe(TypeBuilder<Gallery>& t);
    static constexpr const char* kPlacement = "GalleryUnlockLevel";
    static constexpr const char* kAdEventPlacement = "ShopUnlockLevel";

    // Designer values.
    std::vector<AssetRef<GalleryLevelScriptable>> _levels;
    int _levelAmountToSkip = 0;
    bool _isLevelLockable = false;
    bool _showTheme = true;
    bool _isLastThemeLevelBonus = true;
    bool _showStars = true;
    int _galleryWorldAmount = 0;
    int _galleryLevelAmountPerTheme = 0;
    // 0: the worlds' own count (the world list, 10 without one).
    int _galleryLevelAmountPerWorld = 0;
    Ref<Label> _galleryTitle;
    std::string _galleryTitleLabel = "GALLERY ";
    Ref<SceneObject> _galleryWorldArrowRight, _galleryWorldArrowLeft;
    float _galleryWorldSwitchSwipeScreenRatio = 0.2f;
    float _galleryWorldSwitchDuration = 0.35f;
    AnimationCurve _galleryWorldSwitchCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    Ref<RectTransform> _galleryScrollViewHolder;
    PrefabRef _galleryScrollViewPrefab;
    PrefabRef _galleryScrollViewSeparationPrefab;
    PrefabRef _galleryGridPrefab;
    PrefabRef _galleryLevelPrefab;
    Ref<SceneObject> _galleryNewThemeUnlocked, _galleryNewWorldUnlocked;
    // The panel's group and its close control (the panel opens over the main menu).
    Ref<UIGroup> _canvasGroup;
    Ref<Button> _closeButton;

    void LevelClicked(int p_level, bool p_isBonus);
    void SwitchWorld(int p_dir);
    bool IsBonusLevelUnlocked(int p_level) const;
    void UnlockBonusLevel(bool p_success);

    // IGalleryPanel
    bool IsOpen() const override { return _opened; }
    void Open() override;
    void Close();

    int CurrentWorld() const { return _currentWorld; }
    int WorldCount() const { return static_cast<int>(_scrolls.size()); }
    bool Switching() const { return _worldSwitching != 0; }
    const std::vector<Ref<GalleryLevel>>& Cells() const { return _instantiatedLevels; }
    int LevelsPerWorld() const { return _galleryLevelAmountPerWorld; }

  protected:
    void OnStart() override;
    void OnFrame() override;

  private:
    void Fill(int p);
    void NewWorldScroll();
    void NewThemeGrid();
    void CloseTheme(int p);
    void SetUpCell(GalleryLevel& cell, int i, int p);
    void PlaceScrolls(float shift);
    void UpdateTitleAndArrows(int world);
    void ShowPopUps(int p);
    int CurrentLevel() const;
    float ScrollPositionFor(int j, int p) const;
    void LoadLevel(int level);
    void SetWorldSwitchAllowed(bool on) { _worldSwitchAllowed = on; }

    int _currentWorld = 0;
    std::string _currentTheme;
    int _levelIndex = 0;
    int _completedLevel = 0;
    int _levelCount = 0;
    Ref<ScrollView> _currentScroll;
    Ref<Label> _currentSeparation;
    Ref<RectTransform> _currentGrid;
    bool _isLastLevelCompleted = false;
    std::vector<Ref<ScrollView>> _scrolls;
    std::vector<int> _levelsPerWorld;
    std::vector<Ref<GalleryLevel>> _instantiatedLevels;
    glm::vec2 _touchedPosition{0};
    bool _touching = false;
    bool _worldSwitchAllowed = false;
    int _worldSwitching = 0;
    float _worldSwitchTimer = 0;
    int _clickedLevel = -1;
    bool _opened = false;
    bool _built = false;
};

}  // namespace mw
