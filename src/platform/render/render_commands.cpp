/*
 * Adds two automation commands to the global command table, one saving a frame as a PNG and one
 * reporting what a frame draws. The handlers capture nothing: each call brings its own engine and
 * JSON request. A bad request or a failed capture ends in a CommandError, so a reply with a path
 * means the screenshot call succeeded.
 */
#include <filesystem>

#include "platform/core/command_table.h"
#include "platform/core/engine.h"
#include "platform/render/capture.h"
#include "platform/render/render_types.h"
#include "platform/render/renderer.h"

namespace mw {
void RegisterRenderCommands() {
    CommandTable& t = CommandTable::Global();
    t.Add(
        "screenshot",
        "{file, look?}: render the frame and write it as PNG (a relative .png path under the working "
        "folder); look \"software\" draws what a window drawn in software shows, \"full\" (default) the rest",
        [](Engine& engine, const nlohmann::json& req) -> nlohmann::json {
            const auto file = Arg<std::string>(req, "file");
            const std::string look = req.contains("look") ? Arg<std::string>(req, "look") : "full";
            // The look and the path are both checked before anything is rendered, so a refused
            // request costs no frame.
            if (look != "full" && look != "software") throw CommandError("unknown look \"" + look + "\"");
            auto path = Capture::SafeOutputPath(file, std::filesystem::current_path());
            if (!path) throw CommandError("refused file name \"" + file + "\"");
            // "software" takes the quality from the renderer's current settings, so a changed
            // softwareWindow shows in the picture; "full" is a default RenderQuality.
            const RenderQuality quality =
                look == "software" ? engine.GetModule<Renderer>().Settings().softwareWindow : RenderQuality{};
            if (!Capture::Screenshot(engine, path->string(), quality))
                throw CommandError("screenshot failed");
            return {{"file", path->string()}, {"look", look}};
        });
    t.Add("render_stats", "what the last (or a freshly planned) frame draws",
          [](Engine& engine, const nlohmann::json&) -> nlohmann::json {
              // BuildFrame plans a frame without touching the GPU, so this works with no window,
              // and drawCalls is then the planned count. The values are copied into the reply at
              // once because the next build overwrites s.
              const RenderStats& s = engine.GetModule<Renderer>().BuildFrame();
              return {{"drawCalls", s.drawCalls},
                      {"cameras", s.cameras},
                      {"meshBatches", s.meshBatches},
                      {"instances", s.instances},
                      {"particles", s.particles},
                      {"trailVertices", s.trailVertices},
                      {"canvasQuads", s.canvasQuads},
                      {"triangles", s.triangles},
                      {"shadowTriangles", s.shadowTriangles}};
          });
}

}  // namespace mw
