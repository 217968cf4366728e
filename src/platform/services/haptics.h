#pragma once
// IHaptics: short vibrations. Nothing plays while haptics are switched off. Main thread only.
namespace mw {

enum class HapticKind { Success, Failure, LightImpact, RigidImpact, HeavyImpact };

const char* ToString(HapticKind kind);

class IHaptics {
  public:
    virtual ~IHaptics() = default;
    // The global switch; on at start.
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void Play(HapticKind kind) = 0;
    // `intensity` and `sharpness` in 0..1; values outside are clamped with a warning.
    virtual void PlayTransient(float intensity, float sharpness) = 0;
};

}  // namespace mw
