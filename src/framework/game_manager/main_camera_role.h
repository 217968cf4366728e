#pragma once
// IMainCamera: what the game manager needs of the main camera singleton (the cameras area builds
// the component and implements this). The game manager calls Init() once during its set-up when
// m_UsingVirtualCamera is set; a scene without one is skipped with no message.
namespace mw::BaseTemplate {

class IMainCamera {
  public:
    virtual ~IMainCamera() = default;
    virtual void Init() = 0;
};

}  // namespace mw::BaseTemplate
