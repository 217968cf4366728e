#pragma once
// Roles of the meta game's panels (settings, shop, gallery, worlds, the success screen's extras and its
// bonus-level image). The puzzle's rules and the screens reach them with FindPartner<R>(); the
// meta areas implement them.
#include <functional>

#include "framework/items/worlds_details.h"
#include "framework/roles/role_ref.h"

namespace mw {

// The settings panel.
class ISettingsPanel {
  public:
    virtual ~ISettingsPanel() = default;
    // While open, the puzzle leaves the pace alone.
    virtual bool Opened() const = 0;
    virtual void Open() = 0;
};

// The shop screen; the main menu's play control does nothing while it is open.
class IShopPanel {
  public:
    virtual ~IShopPanel() = default;
    virtual bool IsOpen() const = 0;
    // Builds the grid from the inventory and opens the panel.
    virtual void Open() = 0;
};

// The gallery, the level-select panel the main menu opens; the menu's play control is covered
// while it is open.
class IGalleryPanel {
  public:
    virtual ~IGalleryPanel() = default;
    virtual bool IsOpen() const = 0;
    virtual void Open() = 0;
};

// The world-unlock presentation and the world details it knows.
class IWorldUnlock {
  public:
    virtual ~IWorldUnlock() = default;
    // The world that `level` leads to (-1: the current level); negative when there is none.
    virtual int GetWorldToUnlock(int level) = 0;
    virtual bool AreAllWorldUnlock() = 0;
    // Levels in one world (positive).
    virtual int LevelPerWorld() const = 0;
    // Starts the presentation of world `worldIndex`; true when it started, and then `onDone` is
    // called once when it ends.
    virtual bool Init(int worldIndex, std::function<void()> onDone) = 0;
    // The world at `index` (its name and pictures), or nullptr outside the list.
    virtual const WorldDetail* World(int index) const = 0;
};

// The success screen's extras.
enum class SecondScreen { BonusLevel, Worlds };
class ISuccessScreenPanels {
  public:
    virtual ~ISuccessScreenPanels() = default;
    virtual void ShowNiceWords() = 0;
    // Replaces the second panel shown after the reward (a later call replaces an earlier one).
    virtual void UseAlternativeSecondScreen(SecondScreen screen) = 0;
};

// The world gauge placed on the success screen; it plays when the screen shows.
class IWorldGauge {
  public:
    virtual ~IWorldGauge() = default;
    virtual void Play() = 0;
};

// The bonus-level image of the success screen.
class IBonusLevelImage {
  public:
    virtual ~IBonusLevelImage() = default;
    virtual void SetIndex(int index) = 0;
};

}  // namespace mw
