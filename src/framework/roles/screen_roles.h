#pragma once
// The screen roles the screen manager holds: one screen per GameState. The screens themselves
// (View<T> and the game's screens) implement these on their components.
#include "framework/roles/role_ref.h"

namespace mw::BaseTemplate {

class IView {
  public:
    virtual ~IView() = default;
    // Once, by the screen manager's Init, before any Show or Hide.
    virtual void Init() = 0;
    // isInstant: no fade; the screen is fully shown or hidden when the call returns.
    virtual void Show(bool isInstant) = 0;
    virtual void Hide(bool isInstant) = 0;
};

// How the success screen shows the score: counted up as a number, or as stars.
enum class ScoreType { Text = 0, Stars = 1 };

// The end screens' content switches, for the developer controls that show each layout without
// playing. Switches not passed are left as they are.
class ISuccessScreenSwitches {
  public:
    virtual ~ISuccessScreenSwitches() = default;
    virtual void ChangeShowVariables(bool message, bool score, bool reward, bool rv, ScoreType scoreT) = 0;
};
class IFailureScreenSwitches {
  public:
    virtual ~IFailureScreenSwitches() = default;
    virtual void ChangeShowVariables(bool header, bool score, bool reward, bool rv) = 0;
};

class IMainMenuView : public IView {};
class IGameView : public IView {};
class ISuccessView : public IView {};
class IFailureView : public IView {};

}  // namespace mw::BaseTemplate
