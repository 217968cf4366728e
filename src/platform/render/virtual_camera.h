#pragma once
// VirtualCamera: a pose the camera brain can show (its transform's position and rotation, or a
// rotation that looks at a target), a field of view, a priority and a noise module for shaking.
// An active, enabled virtual camera is a candidate; the brain shows the one of highest priority
// (ties: the one activated last). Noise is a deterministic function of the game clock.
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

struct Clocks;

// The noise module: the profile (amplitudes at gain 1, base frequency) and the two gains shakes drive.
struct NoiseSettings {
    static void Describe(TypeBuilder<NoiseSettings>& t);
    float AmplitudeGain = 0;  // 0: no noise
    float FrequencyGain = 1;
    glm::vec3 PositionAmplitude{0.5f, 0.5f, 0.25f};  // world units, camera axes
    glm::vec3 RotationAmplitude{3, 3, 2};            // degrees, around the camera axes
    float Frequency = 1;                             // Hz at frequency gain 1
};

struct CameraPose {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    float fieldOfView = 60;
};

class VirtualCamera : public Component {
    MW_COMPONENT(VirtualCamera, Component)

  public:
    static void Describe(TypeBuilder<VirtualCamera>& t);

    int Priority = 10;
    float FieldOfView = 60;
    Ref<Transform> LookAt;  // the rotation aims at it while it exists
    NoiseSettings Noise;

    NoiseSettings& GetNoise() { return Noise; }
    // The pose without noise.
    CameraPose RawPose() const;
    // The pose with the noise of the noise clock's current time.
    CameraPose Pose() const;

    // Grows each time the camera becomes active (OnEnable), across all virtual cameras.
    std::uint64_t ActivationOrder() const { return _activation; }

    // Advances the noise clock once per frame by the game delta times the frequency gain. The brain
    // calls it before reading Pose(); repeated calls in one frame do nothing.
    void UpdateNoise(const Clocks& clocks);
    double NoiseTime() const { return _noiseTime; }

    void OnEnable() override;

  private:
    std::uint64_t _activation = 0;
    double _noiseTime = 0;
    std::uint64_t _noiseFrame = ~0ull;
};

}  // namespace mw
