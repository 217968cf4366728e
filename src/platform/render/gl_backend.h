#pragma once
// Internal to the renderer: the GL half of a frame. Owns every GL object the renderer makes
// (programs, mesh buffers, textures, the shadow map, off-screen targets). All calls need the
// context it was initialised with to be current.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/rgba_image.h"

namespace mw {

class AssetDatabase;
struct FrameData;
struct PassTimes;
struct RenderSettings;

// Charges the time since the last charge to one part of PassTimes, after waiting for the GPU to
// finish what was sent (without that, a software GL's threads would still be drawing the part
// before). Does nothing, and waits for nothing, without a PassTimes to fill.
// `cpu`, when given, gets the CPU time of every thread of the process the same way (a software
// GL's drawing threads included).
class PassClock {
  public:
    explicit PassClock(PassTimes* times, PassTimes* cpu = nullptr);
    void Charge(double PassTimes::*part);
    bool On() const { return _times != nullptr; }

  private:
    PassTimes* _times;
    PassTimes* _cpu;
    std::chrono::steady_clock::time_point _last;
    double _lastCpu = 0;
};

// CPU time of every thread of the process so far, in milliseconds.
double ProcessCpuMs();

class GlBackend {
  public:
    GlBackend();
    ~GlBackend();
    // Compiles the programs; false with an error line on failure.
    bool Init(bool gles, AssetDatabase* assets);
    // Frees the GL objects (the context must be current); safe to call twice.
    void Shutdown();
    // Forgets the GL objects without touching GL (their context is gone).
    void Abandon();
    bool Ready() const;

    // Draws the frame into the default framebuffer (offscreen false) or into an off-screen target
    // of the frame's size. Returns the number of draw calls issued, overlays excluded.
    // The parts of the frame are charged to `clock`.
    int Draw(const FrameData& frame, const RenderSettings& settings, bool offscreen, PassClock& clock);
    // Reads the off-screen target drawn last (rows top to bottom).
    std::optional<RgbaImage> ReadOffscreen(int width, int height);

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace mw
