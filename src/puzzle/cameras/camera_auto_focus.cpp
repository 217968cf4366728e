/*
 * Finds the zoom by feedback: a frame projects the points from the current pose, moves the zoom
 * one step if they do not fit, writes the new blend, and leaves the next frame to judge it.
 * OnStart can replace the authored zoom with a stored one before that begins. ApplyPose is where a
 * zoom value becomes a pose, so a change to the zoom shows only after it is called.
 */
#include "puzzle/cameras/camera_auto_focus.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/camera.h"
#include "puzzle/cameras/camera_bounds.h"

namespace mw {

void CameraAutoFocus::Describe(TypeBuilder<CameraAutoFocus>& t) {
    using C = CameraAutoFocus;
    t.Field("_bounds", &C::_bounds);
    t.Field("_cam", &C::_cam);
    t.Field("_camTransform", &C::_camTransform);
    t.Field("_closeCamTransform", &C::_closeCamTransform);
    t.Field("_largeCamTransform", &C::_largeCamTransform);
    t.Field("_keepValueBetweenLevels", &C::_keepValueBetweenLevels);
    // At 0.5 the margins from both sides meet in the middle of the screen; anything larger would
    // leave no room for a point to fit.
    t.Field("_widthTolerance", &C::_widthTolerance).Range(0, 0.5f);
    t.Field("_heightTolerance", &C::_heightTolerance).Range(0, 0.5f);
    t.Field("_speed", &C::_speed).Range(0, 1);
    t.Field("_cameraZoomAdvancement", &C::_cameraZoomAdvancement).Range(0, 1);
    t.Field("_continuousRecalculation", &C::_continuousRecalculation);
}

// Returns null when the bounds, camera or pose is missing. OnFrame asks every frame, so _warned
// limits the error to one line per component.
const std::vector<glm::vec3>* CameraAutoFocus::Points() {
    CameraBounds* bounds = _bounds.Get();
    if (bounds && _cam && _camTransform) return &bounds->BoundsObject();
    if (!_warned) {
        Log::Error("CameraAutoFocus : \"" + Owner().Name() + "\" misses its bounds, camera or pose; no zoom");
        _warned = true;
    }
    return nullptr;
}

// Maps x and y to 0..1 across the screen (-1 in device coordinates becomes 0, +1 becomes 1). The z
// is the depth in view space rather than the projected one, so that callers can reject points
// behind the camera by its sign.
glm::vec3 CameraAutoFocus::ToViewport(const glm::vec3& world) const {
    const Camera* cam = _cam.Get();
    const Transform* pose = _camTransform.Get();
    if (!cam || !pose) return glm::vec3(0.5f, 0.5f, 1);
    const glm::mat4 proj =
        cam->Orthographic
            ? CameraMath::Ortho(cam->OrthographicSize, cam->Aspect(), cam->NearClip, cam->FarClip)
            : CameraMath::Perspective(cam->FieldOfView, cam->Aspect(), cam->NearClip, cam->FarClip);
    const glm::mat4 view = CameraMath::View(pose->Position(), pose->Rotation());
    const glm::vec4 eye = view * glm::vec4(world, 1);
    const glm::vec4 clip = proj * eye;
    // Avoids a division by zero, which a perspective lens would give for a point in the camera's
    // own plane.
    if (clip.w == 0) return glm::vec3(0.5f, 0.5f, 0);
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, eye.z};
}

bool CameraAutoFocus::AreBoundsInVew() {
    const auto* points = Points();
    if (!points) return true;
    bool all = true;
    for (const glm::vec3& p : *points) {
        const glm::vec3 v = ToViewport(p);
        // With a tolerance of 0.2 a point at x = 0.15 fails and one at 0.75 passes. One failing
        // point settles the answer, so the loop stops there.
        if (v.x < _widthTolerance || v.x > 1 - _widthTolerance || v.y < _heightTolerance ||
            v.y > 1 - _heightTolerance || v.z < 0) {
            all = false;
            break;
        }
    }
    // Said when the answer changes: a continuously recalculating camera asks every frame.
    if (all != _lastInView) Log::Info(std::string("All in view : ") + (all ? "True" : "False"));
    // Starts empty, which differs from either answer, so the first check is logged too.
    _lastInView = all;
    return all;
}

// Uses fixed margins of 0.1, independent of the tolerances. An empty list counts as centred.
bool CameraAutoFocus::AreBoundsTooCentered() {
    const auto* points = Points();
    if (!points) return false;
    return std::all_of(points->begin(), points->end(), [this](const glm::vec3& p) {
        const glm::vec3 v = ToViewport(p);
        return v.z >= 0 && v.x >= 0.1f && v.x <= 0.9f && v.y >= 0.1f && v.y <= 0.9f;
    });
}

// Does nothing unless all three poses are set. Zoom 0.25 between heights 4 and 12 gives 6; the
// rotation is blended by slerp with the same weight.
void CameraAutoFocus::ApplyPose() {
    Transform* pose = _camTransform.Get();
    const Transform* close = _closeCamTransform.Get();
    const Transform* large = _largeCamTransform.Get();
    if (!pose || !close || !large) return;
    const float t = std::clamp(_cameraZoomAdvancement, 0.0f, 1.0f);
    pose->SetPositionAndRotation(glm::mix(close->Position(), large->Position(), t),
                                 glm::slerp(close->Rotation(), large->Rotation(), t));
}

// Without _keepValueBetweenLevels the authored zoom stands. The fallback of 0 begins at the close
// view.
void CameraAutoFocus::OnStart() {
    if (!_keepValueBetweenLevels) return;
    const float stored = GetEngine().Prefs().GetFloat(kZoomKey, 0);
    // A NaN passes through the clamp and would put the camera nowhere; an older save may hold one.
    if (!std::isfinite(stored)) {
        Log::Error("CameraAutoFocus : the stored zoom is not a number; starting from the close view");
        _cameraZoomAdvancement = 0;
        return;
    }
    _cameraZoomAdvancement = std::clamp(stored, 0.0f, 1.0f);
}

void CameraAutoFocus::OnFrame() {
    if (_done || !Points()) return;
    // The stored zoom is shown from the first frame, once the poses it blends have been fitted.
    if (!_posed) {
        _posed = true;
        ApplyPose();
    }
    // Zooms out one step per frame, about 20 frames from 0 to 1 at a speed of 0.05. If the points
    // do not fit even at 1, the frame still ends here, so the zoom is neither stored nor marked
    // done.
    if (!AreBoundsInVew()) {
        if (_cameraZoomAdvancement < 1)
            _cameraZoomAdvancement = std::min(1.0f, _cameraZoomAdvancement + _speed);
        ApplyPose();
        return;
    }
    if (_continuousRecalculation && AreBoundsTooCentered()) {
        if (_cameraZoomAdvancement > 0)
            _cameraZoomAdvancement = std::max(0.0f, _cameraZoomAdvancement - _speed);
        ApplyPose();
        return;
    }
    // Reached only on a frame that needed no adjustment, so the value stored is one whose pose was
    // just seen to fit.
    if (Time::UnscaledNow() <= kSettleTime) return;
    if (_keepValueBetweenLevels) GetEngine().Prefs().SetFloat(kZoomKey, _cameraZoomAdvancement);
    // Ends the work for good, as nothing here clears _done; continuous mode goes on checking and
    // storing.
    if (!_continuousRecalculation) _done = true;
}

}  // namespace mw
