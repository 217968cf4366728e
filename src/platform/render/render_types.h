#pragma once
namespace mw {
// Registers every component and asset type of the render folder with the type registry.
void RegisterRenderTypes();
// Registers the automation commands "screenshot", "render_stats".
void RegisterRenderCommands();
}  // namespace mw
