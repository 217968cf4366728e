/*
 * Shows one camera of a list by switching the cameras' owner objects on and off: SetCameraIndex
 * checks and stores the index, and UpdateCameras applies it to the whole list.
 */
#include "puzzle/cameras/camera_switcher.h"

#include <string>

#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/render/virtual_camera.h"

namespace mw {

void CameraSwitcher::Describe(TypeBuilder<CameraSwitcher>& t) {
    t.Field("_forceCamera", &CameraSwitcher::_forceCamera);
    t.Field("_cameras", &CameraSwitcher::_cameras);
    t.Field("_currentCamIndex", &CameraSwitcher::_currentCamIndex);
}

void CameraSwitcher::UpdateCameras() {
    // An empty slot is skipped but still counts, so an index keeps meaning the position in the
    // authored list.
    for (std::size_t i = 0; i < _cameras.size(); ++i)
        if (VirtualCamera* c = _cameras[i].Get())
            c->Owner().SetActive(static_cast<int>(i) == _currentCamIndex);
}

void CameraSwitcher::SetCameraIndex(int idx) {
    if (idx < 0 || idx >= static_cast<int>(_cameras.size())) {
        Log::Error("CameraSwitch don't have a camera with index : " + std::to_string(idx));
        return;
    }
    _currentCamIndex = idx;
    UpdateCameras();
}

}  // namespace mw
