/*
 * Builds the level gallery from the list of level entries and runs it: worlds are pages side by
 * side, themes are a header and a grid within a page, levels are cells. OnStart settles the block
 * sizes and calls Fill, which walks the list once, opening pages and grids as world and theme
 * change, and then places the pages. After that OnFrame turns swipes into page slides, while
 * clicks go through LevelClicked to a scene load or a rewarded video. The page in view is
 * _currentWorld, and _worldSwitching holds the direction of a running slide, 0 when there is none.
 */
#include "meta/gallery/gallery.h"

#include <algorithm>
#include <cctype>

#include "framework/game_manager/game_manager.h"
#include "framework/roles/ad_roles.h"
#include "framework/service_access.h"
#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/screen.h"
#include "platform/services/analytics.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/sprite_field.h"
#include "platform/ui/ui_group.h"

namespace mw {

using BaseTemplate::AnalyticsService;

namespace {

constexpr int kDefaultLevelsPerWorld = 10;
// Pop-ups and the cell's "appear" wait until the start-up rush is over.
constexpr double kQuietStart = 5.0;

// An unset reference is ignored, so a template may leave parts out. SetActive is called only on a
// real change.
void SetShown(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* p = o.Get(); p && p->ActiveSelf() != on) p->SetActive(on);
}
// Looks at the object's own flag, not its parents', so the answer does not depend on whether the
// gallery around it is active.
bool Shown(const Ref<SceneObject>& o) {
    const SceneObject* p = o.Get();
    return p && p->ActiveSelf();
}
// The same for a reference to a component: the object that carries it is switched.
template <class T>
void SetShownPart(const Ref<T>& part, bool on) {
    if (T* p = part.Get(); p && p->Owner().ActiveSelf() != on) p->Owner().SetActive(on);
}
template <class T>
bool ShownPart(const Ref<T>& part) {
    const T* p = part.Get();
    return p && p->Owner().ActiveSelf();
}
std::string Upper(std::string s) {
    // toupper is undefined for negative values, hence the cast to unsigned char. It works byte by
    // byte.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
void RvEvent(Engine& engine, AdAction action) {
    AnalyticsService(engine).AdEvent(action, AdType::RewardedVideo, "NoSet", Gallery::kAdEventPlacement);
}
BaseTemplate::GameManager* GameManagerOf(Engine& engine) {
    return engine.FindAny<BaseTemplate::GameManager>();
}
// UnlockBonusLevel writes this key and IsBonusLevelUnlocked reads it, so changing the text would
// forget the unlocks players already have. The number counts from 0: the cell labelled 10 uses
// "BonusLevelUnlocked_9".
std::string UnlockKey(int level) {
    return "BonusLevelUnlocked_" + std::to_string(level);
}
// The content area of a world's scroll view: its first child's first child.
Transform* ContentOf(ScrollView& scroll) {
    // A scroll view without this nesting gives null, and NewThemeGrid then adds neither header nor
    // grid.
    const auto& first = scroll.GetTransform().Children();
    if (first.empty()) return nullptr;
    const auto& second = first.front()->Children();
    return second.empty() ? nullptr : second.front();
}
void PlaceAtZero(SceneObject& o) {
    Transform& t = o.GetTransform();
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalRotation(glm::quat(1, 0, 0, 0));
    t.SetLocalScale({1, 1, 1});
}

}  // namespace

// Fill groups entries by worldIndex and theme, SetUpCell chooses between the two thumbnails, and
// LoadLevel prefers `scene`, when set, to the build index.
void GalleryLevelScriptable::Describe(TypeBuilder<GalleryLevelScriptable>& t) {
    t.Field("worldIndex", &GalleryLevelScriptable::worldIndex);
    t.Field("theme", &GalleryLevelScriptable::theme);
    t.Field("thumbnailLocked", &GalleryLevelScriptable::thumbnailLocked);
    t.Field("thumbnailUnlocked", &GalleryLevelScriptable::thumbnailUnlocked);
    t.Field("isBonus", &GalleryLevelScriptable::isBonus);
    t.Field("scene", &GalleryLevelScriptable::scene);
}

void GalleryLevel::Describe(TypeBuilder<GalleryLevel>& t) {
    t.Field("openHolder", &GalleryLevel::openHolder);
    t.Field("openBackground", &GalleryLevel::openBackground);
    t.Field("completedHolder", &GalleryLevel::completedHolder);
    t.Field("completedBackground", &GalleryLevel::completedBackground);
    t.Field("completedBackgroundBonus", &GalleryLevel::completedBackgroundBonus);
    t.Field("levelSprite", &GalleryLevel::levelSprite);
    t.Field("lockSprite", &GalleryLevel::lockSprite);
    t.Field("numText", &GalleryLevel::numText);
    t.Field("stars", &GalleryLevel::stars);
    t.Field("star1", &GalleryLevel::star1);
    t.Field("star1Full", &GalleryLevel::star1Full);
    t.Field("star2", &GalleryLevel::star2);
    t.Field("star2Full", &GalleryLevel::star2Full);
    t.Field("star3", &GalleryLevel::star3);
    t.Field("star3Full", &GalleryLevel::star3Full);
    t.Field("rv", &GalleryLevel::rv);
}

// Reads the cell back from what it shows: lock, picture, video badge and stars come from the
// active flags SetUpCell set, the rest from stored flags. The highest full star decides the count,
// so stars 1 and 2 lit give 2. With the star row hidden, the count keeps its default.
GalleryLevel::State GalleryLevel::Read() const {
    State s;
    s.reachable = _reachable;
    s.completed = _completed;
    s.bonus = _bonus;
    s.locked = ShownPart(lockSprite);
    s.picture = ShownPart(levelSprite);
    s.rv = Shown(rv);
    if (Shown(stars)) s.stars = Shown(star3Full) ? 3 : Shown(star2Full) ? 2 : Shown(star1Full) ? 1 : 0;
    return s;
}

void Gallery::Describe(TypeBuilder<Gallery>& t) {
    t.Field("_levels", &Gallery::_levels);
    t.Field("_levelAmountToSkip", &Gallery::_levelAmountToSkip);
    t.Field("_isLevelLockable", &Gallery::_isLevelLockable);
    t.Field("_showTheme", &Gallery::_showTheme);
    t.Field("_isLastThemeLevelBonus", &Gallery::_isLastThemeLevelBonus);
    t.Field("_showStars", &Gallery::_showStars);
    t.Field("_galleryWorldAmount", &Gallery::_galleryWorldAmount);
    t.Field("_galleryLevelAmountPerTheme", &Gallery::_galleryLevelAmountPerTheme);
    t.Field("_galleryLevelAmountPerWorld", &Gallery::_galleryLevelAmountPerWorld);
    t.Field("_galleryTitle", &Gallery::_galleryTitle);
    t.Field("_galleryTitleLabel", &Gallery::_galleryTitleLabel);
    t.Field("_galleryWorldArrowRight", &Gallery::_galleryWorldArrowRight);
    t.Field("_galleryWorldArrowLeft", &Gallery::_galleryWorldArrowLeft);
    // At 0 the smallest drag would count as a swipe in OnFrame, hence the floor.
    t.Field("_galleryWorldSwitchSwipeScreenRatio", &Gallery::_galleryWorldSwitchSwipeScreenRatio)
        .Range(0.01f, 1);
    t.Field("_galleryWorldSwitchDuration", &Gallery::_galleryWorldSwitchDuration).Min(0);
    t.Field("_galleryWorldSwitchCurve", &Gallery::_galleryWorldSwitchCurve);
    t.Field("_galleryScrollViewHolder", &Gallery::_galleryScrollViewHolder);
    t.Field("_galleryScrollViewPrefab", &Gallery::_galleryScrollViewPrefab);
    t.Field("_galleryScrollViewSeparationPrefab", &Gallery::_galleryScrollViewSeparationPrefab);
    t.Field("_galleryGridPrefab", &Gallery::_galleryGridPrefab);
    t.Field("_galleryLevelPrefab", &Gallery::_galleryLevelPrefab);
    t.Field("_galleryNewThemeUnlocked", &Gallery::_galleryNewThemeUnlocked);
    t.Field("_galleryNewWorldUnlocked", &Gallery::_galleryNewWorldUnlocked);
    t.Field("_canvasGroup", &Gallery::_canvasGroup);
    t.Field("_closeButton", &Gallery::_closeButton);
}

int Gallery::CurrentLevel() const {
    auto* gm = GameManagerOf(GetEngine());
    return gm ? gm->CurrentLevel() : 0;
}

void Gallery::OnStart() {
    // The callbacks hold a reference they can test, not a bare pointer, since a button may be
    // clicked after the gallery has gone.
    Ref<Gallery> self(this);
    const auto bind = [&](const Ref<SceneObject>& arrow, int dir) {
        if (SceneObject* o = arrow.Get())
            if (Button* b = o->GetComponent<Button>())
                b->OnClick.Subscribe([self, dir] {
                    if (Gallery* g = self.Get()) g->SwitchWorld(dir);
                });
    };
    bind(_galleryWorldArrowRight, +1);
    bind(_galleryWorldArrowLeft, -1);
    if (Button* b = _closeButton.Get())
        b->OnClick.Subscribe([self] {
            if (Gallery* g = self.Get()) g->Close();
        });
    // The panel starts transparent and lets input through until Open is called.
    if (UIGroup* g = _canvasGroup.Get()) {
        g->SetAlpha(0);
        g->SetInteractable(false);
        g->SetBlocksInput(false);
    }
    if (_levels.empty()) return;
    const int n = static_cast<int>(_levels.size());
    // These amounts are used as divisors and block sizes from Fill on, so they must be positive
    // before it runs. Without a theme size the whole list counts as one theme.
    if (_galleryWorldAmount <= 0) _galleryWorldAmount = 1;
    if (_galleryLevelAmountPerTheme <= 0) _galleryLevelAmountPerTheme = n;
    if (_galleryLevelAmountPerWorld <= 0) {
        // The worlds' own block size; a scene without the world list counts the usual ten.
        IWorldUnlock* worlds = FindPartner<IWorldUnlock>();
        _galleryLevelAmountPerWorld = worlds ? std::max(1, worlds->LevelPerWorld()) : kDefaultLevelsPerWorld;
    }
    Fill(CurrentLevel());
    _built = true;
}

// Adds one page to _scrolls and makes it current. On failure _currentScroll is cleared, so
// NewThemeGrid finds no content area and cells do not land in the previous world's page.
void Gallery::NewWorldScroll() {
    RectTransform* holder = _galleryScrollViewHolder.Get();
    if (!holder || !_galleryScrollViewPrefab) {
        Log::Error("Gallery : no scroll view holder or template; the gallery stays empty");
        _currentScroll.Reset();
        return;
    }
    SceneObject* o = GetEngine().Instantiate(*_galleryScrollViewPrefab, holder);
    ScrollView* scroll = o ? o->GetComponent<ScrollView>() : nullptr;
    if (!scroll) {
        Log::Error("Gallery : the scroll view template has no ScrollView");
        _currentScroll.Reset();
        return;
    }
    PlaceAtZero(*o);
    // Each world's page is as large as the holder; the pages stand side by side.
    if (auto* rt = o->GetComponent<RectTransform>()) {
        // The bottom-centre pivot goes with the anchors PlaceScrolls sets: a page anchored at x =
        // 0.5 fills the holder exactly, and a step of 1 in x is one page width.
        rt->SetPivot({0.5f, 0});
        rt->SetSizeDelta(holder->Size());
    }
    _scrolls.emplace_back(scroll);
    _currentScroll = scroll;
}

void Gallery::NewThemeGrid() {
    ScrollView* scroll = _currentScroll.Get();
    Transform* content = scroll ? ContentOf(*scroll) : nullptr;
    // Both are cleared first, so if a template is missing the next cells cannot fall into the last
    // theme's grid, nor its header be rewritten.
    _currentSeparation.Reset();
    _currentGrid.Reset();
    if (!content) return;
    if (_showTheme && _galleryScrollViewSeparationPrefab)
        if (SceneObject* header = GetEngine().Instantiate(*_galleryScrollViewSeparationPrefab, content)) {
            PlaceAtZero(*header);
            _currentSeparation = header->GetComponentInChildren<Label>();
        }
    if (!_galleryGridPrefab) return;
    if (SceneObject* grid = GetEngine().Instantiate(*_galleryGridPrefab, content)) {
        PlaceAtZero(*grid);
        _currentGrid = grid->GetComponent<RectTransform>();
    }
}

// Writes the header of the theme just filled, whose size is known only now, and takes that size
// off _completedLevel. With p = 13 and themes of 10, the first reads 10/10 and leaves 3, the
// second 3/10 and leaves -7, and the third has none done.
void Gallery::CloseTheme(int p) {
    if (_showTheme)
        if (Label* header = _currentSeparation.Get()) {
            const int n = _levelIndex;
            const int c = _completedLevel;
            const int done = n < c ? n : std::max(0, c);
            const std::string theme = Upper(_currentTheme);
            // _levelCount already includes this theme. With themes of 10 and p = 8, the second
            // gives 8 < 20 - 10 - 1, so it shows its bare name and its locks; at p = 9, the last
            // level before it, it reads 0/10 instead.
            if (done <= 0 && p < _levelCount - _galleryLevelAmountPerTheme - 1) {
                header->SetText(theme);
                // The locks are looked for among the children of the label's parent, by the object
                // name "Locks", so renaming that object in the template would leave them hidden.
                for (Transform* child : header->Owner().GetTransform().Parent()
                                            ? header->Owner().GetTransform().Parent()->Children()
                                            : std::vector<Transform*>{})
                    if (child->Owner().Name() == "Locks") child->Owner().SetActive(true);
            } else {
                header->SetText(theme + " " + std::to_string(done) + "/" + std::to_string(n));
            }
        }
    _completedLevel -= _levelIndex;
    _levelIndex = 0;
}

// Works out the cell's state from its index i, the player's level p and the saved completions,
// then switches its parts to match. Parts are set both on and off where they depend on state, so
// the template's own settings do not show through.
void Gallery::SetUpCell(GalleryLevel& cell, int i, int p) {
    // An empty slot in the list is treated as a default entry, so the later levels keep their
    // index.
    static const GalleryLevelScriptable kNoEntry;
    const GalleryLevelScriptable& level =
        _levels[static_cast<std::size_t>(i)] ? *_levels[static_cast<std::size_t>(i)] : kNoEntry;
    auto* gm = GameManagerOf(GetEngine());
    // The test for k >= 0 matters for the first cell, which asks about level -1.
    const auto completedAt = [&](int k) { return k >= 0 && gm && gm->IsLevelCompleted(k); };
    const bool bonus = level.isBonus;
    // With locking on and p = 4, cells 0 to 4 are reachable, and cell 5 only if level 4 is
    // completed.
    const bool reachable = !_isLevelLockable || i <= p || completedAt(i - 1);
    if (reachable) {
        Button* button = cell.Owner().GetComponent<Button>();
        if (!button) button = &cell.Owner().AddComponent<Button>();
        Ref<Gallery> self(this);
        // The handler is added to reachable cells alone. It carries the index and looks the entry
        // up at click time.
        button->OnClick.Subscribe([self, i, bonus] {
            if (Gallery* g = self.Get()) g->LevelClicked(i, bonus);
        });
    }
    // A bonus level counts as completed as soon as the player stands on it, even before it is won.
    const bool completed = completedAt(i) || (bonus && i == p);
    cell.SetReachable(reachable);
    cell.SetBonus(bonus);
    cell.SetCompleted(completed);
    SetShown(cell.openHolder, !completed);
    SetShown(cell.completedHolder, completed);
    if (Label* num = cell.numText.Get()) num->SetText(std::to_string(i + 1));

    const SpriteRef& picture = bonus && completed ? level.thumbnailUnlocked : level.thumbnailLocked;
    // A bonus cell keeps its lock until completed, an ordinary one until reachable; with locking
    // off neither shows one.
    const bool locked = bonus ? !completed && _isLevelLockable : _isLevelLockable && !reachable;
    SetShownPart(cell.lockSprite, locked);
    const SpriteRef& completionPicture = completed ? level.thumbnailUnlocked : level.thumbnailLocked;
    if (Image* image = cell.levelSprite.Get()) {
        image->SetSprite(picture);
        image->SetPreserveAspect(true);
    }
    // Without its picture the cell shows its number instead.
    SetShownPart(cell.levelSprite, completionPicture != nullptr);
    SetShownPart(cell.numText, completionPicture == nullptr);

    // The row is hidden first and comes back only for a completed level; a bonus level must also
    // have been unlocked by video.
    SetShown(cell.stars, false);
    if (completed) {
        if (_showStars && (!bonus || IsBonusLevelUnlocked(i))) {
            const int s = gm ? gm->GetLevelScore(i) : 0;
            SetShown(cell.stars, true);
            const Ref<SceneObject>* full[] = {&cell.star1Full, &cell.star2Full, &cell.star3Full};
            const Ref<SceneObject>* empty[] = {&cell.star1, &cell.star2, &cell.star3};
            // A score of 2 lights full stars 1 and 2 and hides the third, while the empty stars
            // stay on whatever the score.
            for (int k = 1; k <= 3; ++k) {
                SetShown(*full[k - 1], s >= k);
                SetShown(*empty[k - 1], true);
            }
        }
        SetShown(cell.completedBackground, !bonus);
        SetShown(cell.completedBackgroundBonus, bonus);
        if (bonus) SetShown(cell.rv, false);
        // Only the ordinary level just ended plays this, so returning from a win animates one cell
        // rather than the whole page.
        if (!bonus && gm && gm->LevelEnded() == i && Time::UnscaledNow() > kQuietStart)
            if (Animator* a = cell.Owner().GetComponent<Animator>()) a->SetTrigger("appear");
    } else {
        // The video badge belongs to a gallery without locks: there a bonus level is open to view
        // but needs a video before it can be played.
        SetShown(cell.rv, !_isLevelLockable && bonus && !IsBonusLevelUnlocked(i));
    }
}

// The list must hold worlds in order, starting at index 0, and each theme in one run: the first
// page is opened before the loop for world 0, and a change of world or theme opens a new page or
// grid without looking back for an earlier one.
void Gallery::Fill(int p) {
    _levelsPerWorld.clear();
    _scrolls.clear();
    _instantiatedLevels.clear();
    _currentTheme.clear();
    _completedLevel = p;
    _levelIndex = 0;
    _levelCount = 0;
    _currentWorld = 0;
    NewWorldScroll();
    NewThemeGrid();
    for (int i = 0; i < static_cast<int>(_levels.size()); ++i) {
        const GalleryLevelScriptable* level = _levels[static_cast<std::size_t>(i)].get();
        // An empty slot stays in the world and theme of the entry before it.
        const int world = level ? level->worldIndex : _currentWorld;
        const std::string theme = level ? level->theme : _currentTheme;
        if (world != _currentWorld) {
            // This stores the running total at each world's end, not the world's own size: worlds
            // of 10 give 10, then 20. The last world adds no entry.
            _levelsPerWorld.push_back(_levelCount);
            // A world's cells go into its own page even when the list carries the theme across.
            if (_levelIndex > 0) CloseTheme(p);
            NewWorldScroll();
            NewThemeGrid();
            _currentWorld = world;
            // Taking the new theme here keeps the theme test below from opening a second grid in
            // the new page.
            _currentTheme = theme;
        }
        if (_currentTheme.empty()) {
            _currentTheme = theme;
        } else if (theme != _currentTheme && _levelIndex > 0) {
            // The old theme must be closed first: its header is reached through
            // _currentSeparation, which NewThemeGrid replaces.
            CloseTheme(p);
            NewThemeGrid();
            _currentTheme = theme;
        }
        RectTransform* grid = _currentGrid.Get();
        SceneObject* o =
            grid && _galleryLevelPrefab ? GetEngine().Instantiate(*_galleryLevelPrefab, grid) : nullptr;
        GalleryLevel* cell = o ? o->GetComponent<GalleryLevel>() : nullptr;
        if (!cell) {
            if (o || grid) Log::Error("Gallery : the cell template has no GalleryLevel");
            continue;
        }
        o->GetTransform().SetLocalPosition({0, 0, 0});
        SetUpCell(*cell, i, p);
        _instantiatedLevels.emplace_back(cell);
        _isLastLevelCompleted = cell->Read().completed;
        ++_levelIndex;
        ++_levelCount;
    }
    // No change of theme follows the last one, so its header is written here.
    CloseTheme(p);
    const int perWorld = std::max(1, _galleryLevelAmountPerWorld);
    // With 10 levels per world, p = 23 opens page 2; if there are just two pages it is held to
    // page 1, and with none to 0.
    _currentWorld = std::clamp(p / perWorld, 0, std::max(0, WorldCount() - 1));
    PlaceScrolls(0);
    for (int j = 0; j < WorldCount(); ++j)
        if (ScrollView* s = _scrolls[static_cast<std::size_t>(j)].Get())
            s->SetVerticalNormalizedPosition(ScrollPositionFor(j, p));
    UpdateTitleAndArrows(_currentWorld);
    ShowPopUps(p);
}

// Gives page j's scroll position for a player at level p, 1 being the start of the page. `d` is
// how far p lies past the page's first level, and is negative for worlds still ahead; `e` is the
// part to scroll down.
float Gallery::ScrollPositionFor(int j, int p) const {
    const int T = std::max(1, _galleryLevelAmountPerTheme);
    const int W = std::max(1, _galleryLevelAmountPerWorld);
    const int d = p - j * W;
    float e = 0;
    // T - 2 is a divisor below, so themes of one or two levels must take the other branch.
    if (T > 2) {
        // Whole themes: the page scrolls by theme blocks, not by cells.
        const int themes = (d / T) / (T - 2);
        e = static_cast<float>(themes);
        if (p >= 2) {
            const int g = p % T;
            // With T = 5, W = 20 and p = 16, page 0 has three whole themes, so e = 3 / 3 = 1.
            // Level 16 is second in its theme (g = 1), which takes off (2.5 - 0.5) / 20 = 0.1, and
            // the position is 0.1.
            if (g == T - 1) {
                const int worlds = g / W;
                e += static_cast<float>(worlds);
            } else if (g < 2) {
                e -= (static_cast<float>(T) * 0.5f - 0.5f) / static_cast<float>(W);
            }
        }
    } else {
        // With T = 2, W = 10 and p = 5, page 0 gets e = 3 / 5 = 0.6 and position 0.4; page 1 gets
        // e = -1.4, which the clamp turns into 1.
        e = static_cast<float>(d - 2) / (static_cast<float>(W) * 0.5f);
    }
    return std::clamp(1.0f - e, 0.0f, 1.0f);
}

// Positions are in holder widths, with the current page centred at 0.5. With _currentWorld = 1 and
// a shift of 0.25, page 1 stands at 0.25 and page 2 at 1.25; a negative shift moves the pages
// right.
void Gallery::PlaceScrolls(float shift) {
    for (int j = 0; j < WorldCount(); ++j)
        if (ScrollView* s = _scrolls[static_cast<std::size_t>(j)].Get())
            if (auto* rt = s->Owner().GetComponent<RectTransform>()) {
                const float x = static_cast<float>(j - _currentWorld) + 0.5f - shift;
                rt->SetAnchors({x, 0}, {x, 0});
                rt->SetAnchoredPosition({0, 0});
            }
}

// Worlds count from 0 but are titled from 1. The arrow that would lead past the first or last page
// is hidden.
void Gallery::UpdateTitleAndArrows(int world) {
    if (Label* title = _galleryTitle.Get()) title->SetText(_galleryTitleLabel + std::to_string(world + 1));
    SetShown(_galleryWorldArrowRight, world + 1 < WorldCount());
    SetShown(_galleryWorldArrowLeft, world > 0);
}

void Gallery::ShowPopUps(int p) {
    if (!(Time::UnscaledNow() > kQuietStart) || p <= 0) return;
    auto* gm = GameManagerOf(GetEngine());
    const int ended = gm ? gm->LevelEnded() : -1;
    // True when the level just ended was the last of a block and the player now stands on the next
    // block's first: with blocks of 10, ended = 9 and p = 10. If each block closes with a bonus
    // level the point comes one level sooner, at ended = 8 and p = 9.
    const auto due = [&](int block) {
        block = std::max(1, block);
        if (_isLastThemeLevelBonus) return p % block == block - 1 && ended % block == block - 2;
        return p % block == 0 && ended % block == block - 1;
    };
    // A gallery that shows themes announces themes, any other announces worlds, so the two pop-ups
    // cannot come together.
    if (_showTheme && _galleryNewThemeUnlocked) {
        if (due(_galleryLevelAmountPerTheme)) SetShown(_galleryNewThemeUnlocked, true);
    } else if (!_showTheme && _galleryNewWorldUnlocked) {
        if (due(_galleryLevelAmountPerWorld)) SetShown(_galleryNewWorldUnlocked, true);
    }
}

void Gallery::OnFrame() {
    if (_levels.empty() || !_opened) return;
    const glm::vec2 pointer = Input::PointerPosition();
    if (Input::GetPointerDown()) _touchedPosition = pointer;
    // A switch clears _worldSwitchAllowed and lifting the pointer sets it again, so one long drag
    // turns one page, not one per frame.
    if (Input::GetPointer() && _worldSwitchAllowed) {
        const float dx = pointer.x - _touchedPosition.x;
        // The distance scales with the screen: a ratio of 0.2 on a width of 1000 asks for more
        // than 200 pixels. Dragging left leads to the next world.
        const float limit = _galleryWorldSwitchSwipeScreenRatio * static_cast<float>(Screen::Width());
        if (dx < -limit) {
            SwitchWorld(+1);
        } else if (dx > limit) {
            SwitchWorld(-1);
        }
    }
    if (Input::GetPointerUp()) _worldSwitchAllowed = true;
    if (_worldSwitching != 0) {
        _worldSwitchTimer += Time::UnscaledDeltaTime();
        // The floor avoids dividing by zero when the duration is 0; such a slide ends in the same
        // frame.
        const float duration = std::max(1e-4f, _galleryWorldSwitchDuration);
        const float progress = _galleryWorldSwitchCurve.Empty()
                                   ? std::min(1.0f, _worldSwitchTimer / duration)
                                   : _galleryWorldSwitchCurve.Evaluate(_worldSwitchTimer / duration);
        PlaceScrolls(progress * static_cast<float>(_worldSwitching));
        if (_worldSwitchTimer >= _galleryWorldSwitchDuration) {
            // Moving _currentWorld by one and dropping the shift to 0 gives the same positions as
            // a full shift of 1, so the pages do not jump when the curve ends at 1.
            _currentWorld += _worldSwitching;
            _worldSwitching = 0;
            PlaceScrolls(0);
        }
    }
}

// A slide still running is finished at once, so the new step counts from the page it was heading
// for: a second press on the right arrow while sliding from 1 to 2 snaps to 2 and slides on to 3.
// This happens even if the new step is then refused at the edge.
void Gallery::SwitchWorld(int p_dir) {
    if (_worldSwitching != 0) {
        _currentWorld += _worldSwitching;
        _worldSwitching = 0;
        PlaceScrolls(0);
    }
    const int target = _currentWorld + p_dir;
    if (p_dir == 0 || target < 0 || target >= WorldCount()) return;
    _worldSwitching = p_dir > 0 ? 1 : -1;
    _worldSwitchAllowed = false;
    _worldSwitchTimer = 0;
    // The title and arrows name the target at once, while _currentWorld changes only when the
    // slide ends.
    UpdateTitleAndArrows(_currentWorld + _worldSwitching);
}

bool Gallery::IsBonusLevelUnlocked(int p_level) const {
    return GetEngine().Prefs().GetInt(UnlockKey(p_level), 0) == 1;
}

// Ordinary and already unlocked levels load straight away. A locked bonus level asks for a video
// instead, and a successful one unlocks without loading, so the player clicks again to play.
void Gallery::LevelClicked(int p_level, bool p_isBonus) {
    IRewardedAds* ads = FindPartner<IRewardedAds>();
    if (ads && ads->IsPlayingAd()) return;
    if (!p_isBonus || IsBonusLevelUnlocked(p_level)) {
        LoadLevel(p_level);
        return;
    }
    // Set before the video is asked for, because UnlockBonusLevel reads the level from here and
    // not from the callback.
    _clickedLevel = p_level;
    RvEvent(GetEngine(), AdAction::Request);
    Ref<Gallery> self(this);
    const bool shown = ads && ads->ShowRV(
                                  [self](bool success) {
                                      if (Gallery* g = self.Get()) g->UnlockBonusLevel(success);
                                  },
                                  kPlacement);
    if (!shown) Log::Info("Gallery : no video to unlock bonus level " + std::to_string(p_level + 1));
}

// An entry with its own scene path is loaded by that path. Otherwise the build index is used: with
// one scene to skip, level 3 is index 4.
void Gallery::LoadLevel(int level) {
    const GalleryLevelScriptable* entry = level >= 0 && level < static_cast<int>(_levels.size())
                                              ? _levels[static_cast<std::size_t>(level)].get()
                                              : nullptr;
    Engine& engine = GetEngine();
    const int index = level + _levelAmountToSkip;
    const bool byPath = entry && !entry->scene.empty();
    // The index is checked before the launched level is recorded, so a refused load changes
    // nothing.
    if (!byPath && (index < 0 || index >= static_cast<int>(engine.BuildOrder().size()))) {
        Log::Error("Gallery : no scene at build index " + std::to_string(index) + " for level " +
                   std::to_string(level + 1));
        return;
    }
    // Both records must be made before LoadScene: one on the manager of this scene, the other
    // static, so that it outlasts the scene change.
    if (auto* gm = GameManagerOf(engine)) gm->SetLaunchedLevel(level);
    BaseTemplate::GameManager::SetNextSceneLaunchedLevel(level);
    if (byPath) {
        engine.LoadScene(entry->scene);
    } else {
        engine.LoadScene(index);
    }
}

void Gallery::UnlockBonusLevel(bool p_success) {
    // The level is taken and cleared at once, so a second answer for the same video finds -1 and
    // unlocks nothing.
    const int level = _clickedLevel;
    _clickedLevel = -1;
    if (!p_success || level < 0) {
        RvEvent(GetEngine(), AdAction::FailedShow);
        return;
    }
    RvEvent(GetEngine(), AdAction::RewardReceived);
    AnalyticsService(GetEngine()).DesignEvent("Gallery:Unlock:" + std::to_string(level), 1.0f);
    if (level < static_cast<int>(_instantiatedLevels.size()))
        if (GalleryLevel* cell = _instantiatedLevels[static_cast<std::size_t>(level)].Get())
            SetShown(cell->rv, false);
    // The stored 1 is exactly what IsBonusLevelUnlocked tests for, so the next click on this level
    // loads it.
    GetEngine().Prefs().SetInt(UnlockKey(level), 1);
}

void Gallery::Open() {
    if (_opened) return;
    _opened = true;
    // The touch that opened the panel must not slide it to another world.
    _worldSwitchAllowed = !Input::GetPointer();
    UIGroup* g = _canvasGroup.Get();
    if (!g) return;
    // Input is accepted from the start of the fade, not its end.
    g->SetInteractable(true);
    g->SetBlocksInput(true);
    // The fade starts from the present alpha, so reopening during the closing fade does not flash.
    // Unscaled time keeps it running while the game is paused.
    Tween::To<float>(
        g, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, 1.0f, 0.2f)
        .SetUnscaled();
    if (RectTransform* holder = _galleryScrollViewHolder.Get()) {
        holder->GetTransform().SetLocalScale(glm::vec3(0.92f));
        Tween::Scale(holder->GetTransform(), glm::vec3(1.0f), 0.3f).SetEase(Ease::OutCubic).SetUnscaled();
    }
}

// Input is cut at once, although the panel stays visible for the 0.15 s fade, so a late tap cannot
// start a level. Clearing _opened also stops swipes in OnFrame.
void Gallery::Close() {
    if (!_opened) return;
    _opened = false;
    UIGroup* g = _canvasGroup.Get();
    if (!g) return;
    g->SetInteractable(false);
    g->SetBlocksInput(false);
    Tween::To<float>(
        g, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, 0.0f, 0.15f)
        .SetUnscaled();
}

}  // namespace mw
