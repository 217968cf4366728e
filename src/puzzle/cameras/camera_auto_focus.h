#pragma once
// CameraAutoFocus: zooms the play pose out (or back in) until the bounds' points fit the screen.
// The zoom runs from 0 (_closeCamTransform's pose) to 1 (_largeCamTransform's); each frame it moves
// by _speed towards fitting, and the interpolated pose is written to _camTransform. A point fits when
// its viewport point lies inside the margins _widthTolerance / _heightTolerance and in front of the
// camera. Once settled (after 0.1 s of real time since start) the zoom is stored under
// "last_cam_zoom" when _keepValueBetweenLevels, and without _continuousRecalculation the component
// stops. With it, it keeps adjusting and zooms back in when every point sits in the central 80 %.
//
// Points are projected with _cam's lens (field of view, aspect) from _camTransform's pose, not from
// wherever the real camera stands this frame, so the intro's start pose does not steer the zoom.
// Main thread.
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class Camera;
class CameraBounds;

class CameraAutoFocus : public Component {
    MW_COMPONENT(CameraAutoFocus, Component)

  public:
    static void Describe(TypeBuilder<CameraAutoFocus>& t);

    static constexpr const char* kZoomKey = "last_cam_zoom";
    static constexpr double kSettleTime = 0.1;  // real seconds since start before a zoom is kept

    // Viewport point of `world` seen from _camTransform with _cam's lens.
    glm::vec3 ToViewport(const glm::vec3& world) const;
    bool AreBoundsInVew();
    bool AreBoundsTooCentered();
    float Zoom() const { return _cameraZoomAdvancement; }
    bool Done() const { return _done; }
    void ApplyPose();

    void OnStart() override;
    void OnFrame() override;

  private:
    const std::vector<glm::vec3>* Points();

    Ref<CameraBounds> _bounds;
    Ref<Camera> _cam;
    Ref<Transform> _camTransform;
    Ref<Transform> _closeCamTransform;
    Ref<Transform> _largeCamTransform;
    bool _keepValueBetweenLevels = true;
    float _widthTolerance = 0.2f;
    float _heightTolerance = 0.2f;
    float _speed = 0.05f;
    float _cameraZoomAdvancement = 1;
    bool _done = false;
    bool _continuousRecalculation = false;
    bool _warned = false;
    bool _posed = false;
    std::optional<bool> _lastInView;
};

}  // namespace mw
