#pragma once
// Internal to the renderer: the GL half of a frame. Owns every GL object the renderer makes
// (programs, mesh buffers, textures, the shadow map, off-screen targets). All calls need the
// context it was initialised with to be current.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/rgba_image.h"

namespace mw {

class AssetDatabase;
struct FrameData;
struct RenderSettings;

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
    int Draw(const FrameData& frame, const RenderSettings& settings, bool offscreen);
    // Reads the off-screen target drawn last (rows top to bottom).
    std::optional<RgbaImage> ReadOffscreen(int width, int height);

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace mw
