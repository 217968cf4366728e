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

class IMainMenuView : public IView {};
class IGameView : public IView {};
class ISuccessView : public IView {};
class IFailureView : public IView {};

}  // namespace mw::BaseTemplate
