#pragma once
// MainCamera: the template's camera-shake service, a scene singleton on the real camera's object.
//
// A shake drives the noise module of one virtual camera (m_VirtualCamera, authored or taken from the
// brain by SetActiveVirtualCamera): its amplitude gain and frequency gain are set to the profile's
// values, fall linearly to 0 over the duration when the profile fades out, and drop to 0 when the
// duration has passed. Profiles are looked up by ID in the map Init() builds from m_DefaultShake and
// m_AdditionalShakes (the first profile of an ID wins; later ones are refused with a warning).
// Without a known virtual camera a shake is recorded but moves nothing.
//
// The shake clock advances in OnFrame by the scaled frame time, before the brain reads the pose in
// OnLateFrame. Main thread.
#include <map>
#include <string>
#include <vector>

#include "framework/roles/camera_roles.h"
#include "framework/state/mono_singleton.h"
#include "platform/core/ref.h"
#include "puzzle/cameras/shake_profile.h"

namespace mw {
class Camera;
class CameraBrain;
class VirtualCamera;
struct NoiseSettings;
}  // namespace mw

namespace mw::BaseTemplate {

class MainCamera : public MonoSingleton<MainCamera>, public IMainCamera {
    MW_COMPONENT(MainCamera, MonoSingleton<MainCamera>)

  public:
    static void Describe(TypeBuilder<MainCamera>& t);

    // Takes the real camera of this object, builds the profile map, resets the noise. Called by
    // the game manager during its set-up; calling it again rebuilds the map.
    void Init() override;
    // Re-targets shakes to the brain's active virtual camera (resetting the noise of the previous
    // one). Without a brain the shake target is cleared, with a warning.
    void SetActiveVirtualCamera();

    // The default profile (m_DefaultShake), whatever its ID.
    void Shake();
    // The profile of that ID; an unknown ID (or one without a profile) is a warning and no shake.
    void Shake(const std::string& profileId);
    void Shake(const ShakeProfile& profile);
    // Starts a shake. A negative or non-finite duration counts as 0 (the shake ends on the next
    // frame), with a warning.
    void SetNoiseValues(float duration, float amplitude, float frequency, bool fadingOut);
    // Ends any shake: both gains 0.
    void ResetNoiseValues();

    // The real camera on the same object, found by Init() (nullptr before, or without one).
    mw::Camera* Camera() const;
    VirtualCamera* ShakenCamera() const;
    // The shaken camera's noise module, or nullptr.
    NoiseSettings* NoiseModule() const;
    const std::map<std::string, AssetRef<ShakeProfile>>& ShakeProfiles() const { return m_ShakeProfilesDict; }
    bool HasToShake() const { return m_HasToShake; }
    float ElapsedTime() const { return m_ElapsedTime; }
    float Duration() const { return m_Duration; }

    void OnFrame() override;

    // ---- designer values ----
    Ref<CameraBrain> m_CameraBrain;  // the brain on this object when left empty
    ShakeProfileID m_DefaultShake;
    std::vector<ShakeProfileID> m_AdditionalShakes;

  private:
    bool m_HasToShake = false;
    std::map<std::string, AssetRef<ShakeProfile>> m_ShakeProfilesDict;
    Ref<VirtualCamera> m_VirtualCamera;
    float m_ElapsedTime = 0;
    float m_Duration = 0;
    bool mfadingOut = false;
    float m_StartAmplitude = 0;
    float m_StartFrequency = 0;
    float m_Percent = 0;
    Ref<mw::Camera> m_Camera;
};

}  // namespace mw::BaseTemplate
