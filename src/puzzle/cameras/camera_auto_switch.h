#pragma once
// CameraAutoSwitch: fits the game camera to the screen's shape on its first frame. Two reference
// poses are authored, one for a tall screen (aspect kTallAspect, width / height) and one for a wide
// one (kWideAspect); screens between the two get the interpolation of the poses, screens beyond
// either end get that end's pose. World position and rotation of the three transforms are used.
// A missing reference is logged and nothing moves. Main thread.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class CameraAutoSwitch : public Component {
    MW_COMPONENT(CameraAutoSwitch, Component)

  public:
    static void Describe(TypeBuilder<CameraAutoSwitch>& t);

    static constexpr float kTallAspect = 0.45461202f;
    static constexpr float kWideAspect = 0.5622189f;

    // How far (0 tall pose .. 1 wide pose) a screen of `aspect` sits between the two poses.
    static float PoseBlend(float aspect);

    Transform* VirtualCamera() const { return _virtualCamera.Get(); }
    Transform* CameraIphone11() const { return _cameraIphone11.Get(); }
    Transform* CameraIphone8() const { return _cameraIphone8.Get(); }

    // Applies the pose for the current screen size (Screen::Width / Screen::Height).
    void Fit();

    void OnStart() override { Fit(); }

  private:
    Ref<Transform> _virtualCamera;   // the pose that is moved
    Ref<Transform> _cameraIphone11;  // the tall screen's pose
    Ref<Transform> _cameraIphone8;   // the wide screen's pose
};

}  // namespace mw
