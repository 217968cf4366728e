/*
 * Works out which virtual camera is shown and moves the brain's own transform and Camera to its
 * pose. UpdateBrain picks a camera with Choose, starts or advances a blend, steps the chosen
 * camera's noise clock, then reads its Pose and writes the result. Enabling a camera stamps it
 * from a shared counter, which settles ties in priority. The last pose written is kept, so that a
 * later switch can blend away from it.
 */
#include "platform/render/virtual_camera.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/camera_brain.h"
#include "platform/render/render_codecs.h"

namespace mw {
namespace {
std::uint64_t g_activationCounter = 0;

// Sum of three sines with unrelated frequencies: smooth, non-repeating to the eye, in about -1..1.
float Wave(double t, float seed) {
    // The weights 0.5, 0.3 and 0.2 add up to 1, which bounds the sum. The seed only shifts the
    // phase of each sine, so different seeds give axes that move differently at the same time.
    constexpr double kTwoPi = 6.283185307179586;
    return static_cast<float>(0.5 * std::sin(kTwoPi * (t * 1.0 + seed * 0.13)) +
                              0.3 * std::sin(kTwoPi * (t * 2.17 + seed * 0.71)) +
                              0.2 * std::sin(kTwoPi * (t * 0.53 + seed * 0.37)));
}
}  // namespace

void NoiseSettings::Describe(TypeBuilder<NoiseSettings>& t) {
    t.Field("AmplitudeGain", &NoiseSettings::AmplitudeGain);
    t.Field("FrequencyGain", &NoiseSettings::FrequencyGain);
    t.Field("PositionAmplitude", &NoiseSettings::PositionAmplitude);
    t.Field("RotationAmplitude", &NoiseSettings::RotationAmplitude);
    t.Field("Frequency", &NoiseSettings::Frequency).Min(0);
}

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& t) {
    t.Field("Priority", &VirtualCamera::Priority);
    t.Field("FieldOfView", &VirtualCamera::FieldOfView).Range(1, 179);
    t.Field("LookAt", &VirtualCamera::LookAt);
    t.Field("Noise", &VirtualCamera::Noise);
}

void VirtualCamera::OnEnable() {
    // Incremented before use, so an enabled camera has a stamp of at least 1 and no two enables
    // share one.
    _activation = ++g_activationCounter;
}

CameraPose VirtualCamera::RawPose() const {
    const Transform& t = GetTransform();
    CameraPose p;
    p.position = t.Position();
    p.rotation = t.Rotation();
    p.fieldOfView = FieldOfView;
    if (Transform* target = LookAt.Get()) {
        const glm::vec3 d = target->Position() - p.position;
        // A target at the camera's own position gives no direction to normalize; the transform's
        // rotation is kept then.
        if (glm::length(d) > 1e-6f) {
            const glm::vec3 dir = glm::normalize(d);
            // Within about 2.6 degrees of straight up or down, world Y is nearly parallel to the
            // view and cannot define a roll, so Z serves as up.
            const glm::vec3 up = std::abs(dir.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
            p.rotation = glm::quatLookAtLH(dir, up);
        }
    }
    return p;
}

CameraPose VirtualCamera::Pose() const {
    CameraPose p = RawPose();
    const float gain = Noise.AmplitudeGain;
    if (gain == 0) return p;
    // Frequency scales the whole accumulated time, so changing it in mid-shake jumps to another
    // point of the wave. FrequencyGain is already summed into the clock by UpdateNoise and changes
    // only the speed from then on.
    const double t = _noiseTime * Noise.Frequency;
    const glm::vec3 offset{Wave(t, 1), Wave(t, 2), Wave(t, 3)};
    const glm::vec3 angles{Wave(t, 4), Wave(t, 5), Wave(t, 6)};
    // The offset is turned into world space by the rotation before noise is added to it, so this
    // line has to come before the next.
    p.position += p.rotation * (offset * Noise.PositionAmplitude * gain);
    p.rotation = p.rotation * Transform::EulerToQuat(angles * Noise.RotationAmplitude * gain);
    return p;
}

void VirtualCamera::UpdateNoise(const Clocks& clocks) {
    // The frame number starts at the largest 64-bit value, so the first call advances the clock
    // even in frame 0.
    if (_noiseFrame == clocks.frameCount) return;
    _noiseFrame = clocks.frameCount;
    _noiseTime += static_cast<double>(clocks.delta) * Noise.FrequencyGain;
}

// ---- CameraBrain ----

void CameraBlend::Describe(TypeBuilder<CameraBlend>& t) {
    t.Field("Style", &CameraBlend::Style);
    t.Field("Time", &CameraBlend::Time).Min(0);
}

// Maps linear progress to blend weight, clamped to 0..1. At t = 0.25, EaseIn gives 0.0625, EaseOut
// 0.4375 and EaseInOut 0.15625.
float CameraBlend::Ease(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (Style) {
        case BlendStyle::Cut:
            return 1;
        case BlendStyle::Linear:
            return t;
        case BlendStyle::EaseIn:
            return t * t;
        case BlendStyle::EaseOut:
            return 1 - (1 - t) * (1 - t);
        case BlendStyle::EaseInOut:
            return t * t * (3 - 2 * t);
    }
    return t;
}

void CameraBrain::Describe(TypeBuilder<CameraBrain>& t) {
    t.Field("DefaultBlend", &CameraBrain::DefaultBlend);
    t.Field("IgnoreTimeScale", &CameraBrain::IgnoreTimeScale);
}

float CameraBrain::BlendProgress() const {
    // No blend running counts as a finished one.
    if (!_blending || _blendDuration <= 0) return 1;
    return std::clamp(_blendElapsed / _blendDuration, 0.0f, 1.0f);
}

VirtualCamera* CameraBrain::Choose() const {
    VirtualCamera* best = nullptr;
    GetEngine().ForEachOf<VirtualCamera>([&](VirtualCamera& v) {
        if (!v.IsActiveAndEnabled() || v.IsBeingDestroyed()) return;
        // Priority decides first, then the later activation: of two cameras at priority 10 with
        // stamps 3 and 5, the second wins whatever order they are visited in.
        if (!best || v.Priority > best->Priority ||
            (v.Priority == best->Priority && v.ActivationOrder() > best->ActivationOrder()))
            best = &v;
    });
    return best;
}

void CameraBrain::UpdateBrain() {
    const Clocks& clocks = GetEngine().GetClocks();
    // Blend time advances only on the first call in a frame; further calls recompute the pose
    // without speeding up the blend.
    const bool newFrame = clocks.frameCount != _lastFrame;
    _lastFrame = clocks.frameCount;
    const float dt = IgnoreTimeScale ? clocks.unscaledDelta : clocks.delta;

    VirtualCamera* chosen = Choose();
    VirtualCamera* previous = _active.Get();
    // The second condition catches a shown camera that no longer exists: both pointers are null,
    // yet the old handle is still set and has to be cleared.
    if (chosen != previous || (!chosen && _active.GetHandle())) {
        if (chosen) {
            // The first camera shown appears at once, since there is no earlier pose to blend
            // from.
            const bool blend = _hasShown && DefaultBlend.Style != BlendStyle::Cut && DefaultBlend.Time > 0;
            _blending = blend;
            // This is the pose last shown, even halfway through another blend, so an interrupted
            // blend continues from where the view is.
            _blendFrom = _pose;
            _blendElapsed = 0;
            _blendDuration = DefaultBlend.Time;
            _hasShown = true;
        } else {
            _blending = false;
        }
        _active = chosen;
        // Listeners run after the active camera is replaced but before the new pose is computed.
        if (chosen != previous) CameraActivated.Raise(chosen, previous);
    } else if (newFrame && _blending) {
        _blendElapsed += dt;
        if (_blendElapsed >= _blendDuration) _blending = false;
    }
    // With no candidate, the transform and the Camera keep their last values.
    if (!chosen) return;

    chosen->UpdateNoise(clocks);
    const CameraPose target = chosen->Pose();
    if (_blending) {
        // A running blend has a duration above 0, as checked when it started. The duration was
        // fixed then, while the style is read afresh here.
        const float t = DefaultBlend.Ease(_blendElapsed / _blendDuration);
        _pose.position = glm::mix(_blendFrom.position, target.position, t);
        _pose.rotation = glm::slerp(_blendFrom.rotation, target.rotation, t);
        _pose.fieldOfView = _blendFrom.fieldOfView + (target.fieldOfView - _blendFrom.fieldOfView) * t;
    } else {
        _pose = target;
    }
    GetTransform().SetPositionAndRotation(_pose.position, _pose.rotation);
    if (Camera* cam = GetComponent<Camera>()) cam->FieldOfView = _pose.fieldOfView;
}

}  // namespace mw
