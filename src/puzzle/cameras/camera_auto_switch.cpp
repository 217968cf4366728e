/*
 * Blends two authored camera poses by the screen's aspect. OnStart calls Fit, which gets a weight
 * from PoseBlend and applies it to position and rotation alike; a later change of the screen's
 * shape takes effect only through another call to Fit.
 */
#include "puzzle/cameras/camera_auto_switch.h"

#include <algorithm>

#include <glm/common.hpp>

#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/render/screen.h"

namespace mw {

namespace {

// Normalised linear interpolation the short way round.
glm::quat Nlerp(glm::quat a, glm::quat b, float t) {
    // A quaternion and its negative are the same rotation; flipping one when the dot product is
    // negative keeps the blend off the long way round.
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(a * (1 - t) + b * t);
}

}  // namespace

void CameraAutoSwitch::Describe(TypeBuilder<CameraAutoSwitch>& t) {
    t.Field("_virtualCamera", &CameraAutoSwitch::_virtualCamera);
    t.Field("_cameraIphone11", &CameraAutoSwitch::_cameraIphone11);
    t.Field("_cameraIphone8", &CameraAutoSwitch::_cameraIphone8);
}

// An aspect of 0.5 gives 0.0454 / 0.1076, about 0.42.
float CameraAutoSwitch::PoseBlend(float aspect) {
    if (aspect < kTallAspect) return 0;
    if (aspect > kWideAspect) return 1;
    return (aspect - kTallAspect) / (kWideAspect - kTallAspect);
}

void CameraAutoSwitch::Fit() {
    Transform* target = _virtualCamera.Get();
    Transform* tall = _cameraIphone11.Get();
    Transform* wide = _cameraIphone8.Get();
    if (!target || !tall || !wide) {
        Log::Error("CameraAutoSwitch : a camera pose is missing; the camera keeps its authored pose");
        return;
    }
    const float t = PoseBlend(Screen::Aspect());
    target->SetPositionAndRotation(glm::mix(tall->Position(), wide->Position(), t),
                                   Nlerp(tall->Rotation(), wide->Rotation(), t));
}

}  // namespace mw
