/*
 * Plays one shake at a time by writing the gains of a virtual camera's noise module. The Shake
 * overloads all end in SetNoiseValues, which records the shake and applies its full gains; OnFrame
 * then fades them and calls ResetNoiseValues when time is up. The start gains are kept apart from
 * the live ones so that the fade can be worked out afresh each frame.
 */
#include "puzzle/cameras/main_camera.h"

#include <cmath>

#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/camera_brain.h"
#include "platform/render/virtual_camera.h"
#include "puzzle/marbles/puzzle_context.h"

namespace mw::BaseTemplate {

void MainCamera::Describe(TypeBuilder<MainCamera>& t) {
    t.Field("m_CameraBrain", &MainCamera::m_CameraBrain);
    t.Field("m_DefaultShake", &MainCamera::m_DefaultShake);
    t.Field("m_AdditionalShakes", &MainCamera::m_AdditionalShakes);
    t.Field("m_HasToShake", &MainCamera::m_HasToShake);
    t.Field("m_VirtualCamera", &MainCamera::m_VirtualCamera);
    t.Field("m_ElapsedTime", &MainCamera::m_ElapsedTime);
    t.Field("m_Duration", &MainCamera::m_Duration);
    t.Field("mfadingOut", &MainCamera::mfadingOut);
    t.Field("m_StartAmplitude", &MainCamera::m_StartAmplitude);
    t.Field("m_StartFrequency", &MainCamera::m_StartFrequency);
    t.Field("m_Percent", &MainCamera::m_Percent);
}

mw::Camera* MainCamera::Camera() const {
    return Alive(m_Camera);
}

VirtualCamera* MainCamera::ShakenCamera() const {
    return Alive(m_VirtualCamera);
}

NoiseSettings* MainCamera::NoiseModule() const {
    VirtualCamera* camera = ShakenCamera();
    return camera ? &camera->GetNoise() : nullptr;
}

void MainCamera::Init() {
    m_Camera = GetComponent<mw::Camera>();
    m_ShakeProfilesDict.clear();
    // The default goes in first, and emplace leaves an existing entry alone, so an additional
    // shake with the default's ID cannot replace it.
    m_ShakeProfilesDict.emplace(m_DefaultShake.ID, m_DefaultShake.Profile);
    for (const ShakeProfileID& extra : m_AdditionalShakes) {
        if (!m_ShakeProfilesDict.emplace(extra.ID, extra.Profile).second)
            Log::Warning("The Shake Profile \"" + extra.ID +
                         "\" can't be added because the profile list already contains this ID");
    }
    ResetNoiseValues();
}

void MainCamera::SetActiveVirtualCamera() {
    // Must come before the target changes: afterwards nothing here would write to the old camera
    // again, and it would keep its last gains.
    if (ShakenCamera()) ResetNoiseValues();
    CameraBrain* brain = Alive(m_CameraBrain);
    if (!brain) brain = GetComponent<CameraBrain>();
    if (!brain) {
        Log::Warning("MainCamera : no camera brain; shakes have no camera to move");
        m_VirtualCamera.Reset();
        return;
    }
    // A snapshot of this moment. When the brain moves on to another camera, shakes stay with this
    // one until the next call.
    m_VirtualCamera = brain->ActiveVirtualCamera();
}

void MainCamera::Shake() {
    // Reads the designer value and not the map, so the default shake also works before Init.
    if (!m_DefaultShake.Profile) {
        Log::Warning("MainCamera : the default shake \"" + m_DefaultShake.ID + "\" has no profile");
        return;
    }
    Shake(*m_DefaultShake.Profile);
}

void MainCamera::Shake(const std::string& profileId) {
    auto it = m_ShakeProfilesDict.find(profileId);
    if (it == m_ShakeProfilesDict.end() || !it->second) {
        Log::Warning("MainCamera : no shake profile \"" + profileId + "\"");
        return;
    }
    Shake(*it->second);
}

void MainCamera::Shake(const ShakeProfile& profile) {
    SetNoiseValues(profile.ShakeDuration, profile.ShakeAmplitude, profile.ShakeFrequency,
                   profile.IsFadingOut);
}

void MainCamera::SetNoiseValues(float duration, float amplitude, float frequency, bool fadingOut) {
    // A NaN duration would never be reached and the camera would shake for good.
    if (!std::isfinite(duration) || duration < 0) {
        Log::Warning("MainCamera : shake duration " + std::to_string(duration) + " counts as 0");
        duration = 0;
    }
    // A new shake overwrites a running one completely; the two are not added together.
    m_Duration = duration;
    m_StartAmplitude = amplitude;
    m_StartFrequency = frequency;
    mfadingOut = fadingOut;
    m_ElapsedTime = 0;
    m_Percent = 0;
    m_HasToShake = true;
    // A shake that does not fade gets its gains only here, as OnFrame leaves them untouched until
    // the end.
    if (NoiseSettings* noise = NoiseModule()) {
        noise->AmplitudeGain = amplitude;
        noise->FrequencyGain = frequency;
    }
}

void MainCamera::ResetNoiseValues() {
    m_HasToShake = false;
    m_ElapsedTime = 0;
    if (NoiseSettings* noise = NoiseModule()) {
        noise->AmplitudeGain = 0;
        noise->FrequencyGain = 0;
    }
}

void MainCamera::OnFrame() {
    if (!m_HasToShake) return;
    NoiseSettings* noise = NoiseModule();
    // Without a noise module the clock stands still too, so a recorded shake waits instead of
    // running out.
    if (!noise) return;
    // Tested before the division below, so a duration of 0 ends the shake here and never reaches 0
    // / 0.
    if (m_ElapsedTime >= m_Duration) {
        ResetNoiseValues();
        return;
    }
    if (mfadingOut) {
        m_Percent = m_ElapsedTime / m_Duration;
        // Worked out from the start value, not the current gain, so the fade stays linear. With
        // amplitude 0.4 and duration 2, at 0.5 seconds m_Percent is 0.25 and the gain 0.3.
        noise->AmplitudeGain = m_StartAmplitude + (0 - m_StartAmplitude) * m_Percent;
        noise->FrequencyGain = m_StartFrequency + (0 - m_StartFrequency) * m_Percent;
    }
    // Added after the gains are set, so the first frame plays at full strength.
    m_ElapsedTime += GetEngine().GetClocks().delta;
}

}  // namespace mw::BaseTemplate
