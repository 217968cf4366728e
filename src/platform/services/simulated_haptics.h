#pragma once
// SimulatedHaptics: pulses are recorded (kind or intensity and sharpness) and, when a game controller
// is open, played as a short rumble on it. Headless, or without a controller, only the record remains.
#include <functional>

#include "platform/services/haptics.h"

namespace mw {

class EventRecorder;

// Rumbles the first open game controller; strengths 0..1. Does nothing when none is open.
void RumbleOpenController(float lowFrequency, float highFrequency, int durationMs);

class SimulatedHaptics final : public IHaptics {
  public:
    using Rumble = std::function<void(float lowFrequency, float highFrequency, int durationMs)>;

    // `recorder` must outlive the provider. `rumble` defaults to RumbleOpenController.
    explicit SimulatedHaptics(EventRecorder& recorder, Rumble rumble = RumbleOpenController);

    void SetEnabled(bool enabled) override { _enabled = enabled; }
    bool IsEnabled() const override { return _enabled; }
    void Play(HapticKind kind) override;
    void PlayTransient(float intensity, float sharpness) override;

  private:
    EventRecorder& _recorder;
    Rumble _rumble;
    bool _enabled = true;
    bool _warnedRange = false;
};

}  // namespace mw
