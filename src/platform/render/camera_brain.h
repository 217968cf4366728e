#pragma once
// CameraBrain: put on the real camera's object. Each frame (OnLateFrame, so headless too) it picks
// the active virtual camera of highest priority (ties: the one activated last) and moves its own
// transform, and the Camera's field of view when there is one, to that camera's pose. When the
// choice changes it blends from the pose shown at that moment to the new camera over
// DefaultBlend.Time seconds (game clock, or real time with IgnoreTimeScale). The first camera it
// ever shows is cut to. Without any candidate the pose stays where it was.
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/render/render_enums.h"
#include "platform/render/virtual_camera.h"

namespace mw {

struct CameraBlend {
    static void Describe(TypeBuilder<CameraBlend>& t);
    BlendStyle Style = BlendStyle::EaseInOut;
    float Time = 2;  // seconds
    // Eased progress of a blend at linear progress t in [0, 1].
    float Ease(float t) const;
};

class CameraBrain : public Component {
    MW_COMPONENT(CameraBrain, Component)

  public:
    static void Describe(TypeBuilder<CameraBrain>& t);

    CameraBlend DefaultBlend;
    bool IgnoreTimeScale = false;

    // The camera being shown (blended to), or nullptr.
    VirtualCamera* ActiveVirtualCamera() const { return _active.Get(); }
    bool IsBlending() const { return _blending; }
    // Linear progress of the running blend, 0..1 (1 when none).
    float BlendProgress() const;
    const CameraPose& CurrentPose() const { return _pose; }

    // Raised when the shown camera changes: (new, previous; either may be null).
    Event<VirtualCamera*, VirtualCamera*> CameraActivated;

    // Picks, blends and applies the pose now (OnLateFrame calls it; tests and tools may too). The
    // blend advances only once per engine frame.
    void UpdateBrain();
    void OnLateFrame() override { UpdateBrain(); }

  private:
    VirtualCamera* Choose() const;
    Ref<VirtualCamera> _active;
    bool _hasShown = false;
    bool _blending = false;
    float _blendElapsed = 0;
    float _blendDuration = 0;
    CameraPose _blendFrom;
    CameraPose _pose;
    std::uint64_t _lastFrame = ~0ull;
};

}  // namespace mw
