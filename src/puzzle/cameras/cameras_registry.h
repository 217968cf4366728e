#pragma once
// Registration of the camera components: the level intro, the screen fit and the shake service.
namespace mw {

// CameraSwitch, CameraAutoSwitch, MainCamera, ShakeProfile.
void RegisterCameraTypes();
// Automation driver commands: "read_camera" (what the brain shows, the intro and the shake) and
// "shake_camera" (a shake by profile ID, or the default one).
void RegisterCameraCommands();

}  // namespace mw
