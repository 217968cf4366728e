#pragma once
// Roles of the cameras area, which builds the components and implements these.
#include "framework/roles/role_ref.h"

namespace mw {

// The camera intro: slides the button board into place and opens the button covers.
class IBoardIntro {
  public:
    virtual ~IBoardIntro() = default;
    virtual void StartBoardTween() = 0;
};

}  // namespace mw

namespace mw::BaseTemplate {

// What the game manager needs of the main camera singleton. The game manager calls Init() once
// during its set-up when m_UsingVirtualCamera is set; a scene without one is skipped with no
// message.
class IMainCamera {
  public:
    virtual ~IMainCamera() = default;
    virtual void Init() = 0;
};

}  // namespace mw::BaseTemplate
