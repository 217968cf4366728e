/*
 * Hands the render folder's component and asset classes to the type registry in one call.
 */
#include "platform/render/render_types.h"

#include "platform/core/type_registry_impl.h"
#include "platform/render/camera.h"
#include "platform/render/camera_brain.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/render/virtual_camera.h"

namespace mw {

// A new type needs its header included above and its name in this list.
void RegisterRenderTypes() {
    RegisterTypes<Material, MeshRenderer, SkinnedMeshRenderer, Light, Camera, VirtualCamera, CameraBrain,
                  TrailRenderer, ParticleSystem>();
}

}  // namespace mw
