#include "puzzle/cameras/cameras_registry.h"

#include <string>

#include "platform/core/command_table.h"
#include "platform/core/engine.h"
#include "platform/core/type_registry_impl.h"
#include "platform/render/camera_brain.h"
#include "platform/render/virtual_camera.h"
#include "puzzle/cameras/camera_auto_switch.h"
#include "puzzle/cameras/camera_switch.h"
#include "puzzle/cameras/main_camera.h"
#include "puzzle/cameras/shake_profile.h"
#include "puzzle/spawners/button_board.h"

namespace mw {

using BaseTemplate::MainCamera;

void RegisterCameraTypes() {
    RegisterTypes<CameraSwitch, CameraAutoSwitch, MainCamera, BaseTemplate::ShakeProfile>();
}

void RegisterCameraCommands() {
    CommandTable::Global().Add(
        "read_camera",
        "the virtual camera the brain shows and whether it blends, the board's local position, and the "
        "running shake",
        [](Engine& engine, const nlohmann::json&) -> nlohmann::json {
            nlohmann::json out = {{"active", nullptr}, {"blending", false}};
            if (CameraBrain* brain = engine.FindAny<CameraBrain>()) {
                if (VirtualCamera* shown = brain->ActiveVirtualCamera())
                    out["active"] = shown->Owner().Name();
                out["blending"] = brain->IsBlending();
            }
            if (CameraSwitch* intro = CameraSwitch::Instance()) {
                if (ButtonBoard* board = intro->ButtonPanel.Get()) {
                    const glm::vec3 p = board->GetTransform().LocalPosition();
                    out["board"] = {p.x, p.y, p.z};
                }
            }
            if (MainCamera* main = MainCamera::Instance()) {
                out["shaking"] = main->HasToShake();
                if (const NoiseSettings* noise = main->NoiseModule())
                    out["noise"] = {{"amplitudeGain", noise->AmplitudeGain},
                                    {"frequencyGain", noise->FrequencyGain}};
            }
            return out;
        });
    CommandTable::Global().Add(
        "shake_camera", "shakes the camera with the profile of \"profile\" (an ID), or the default profile",
        [](Engine&, const nlohmann::json& request) -> nlohmann::json {
            MainCamera* main = MainCamera::Instance();
            if (!main) throw CommandError("no MainCamera in the scene");
            if (request.contains("profile")) {
                const std::string id = Arg<std::string>(request, "profile");
                if (!main->ShakeProfiles().contains(id))
                    throw CommandError("no shake profile \"" + id + "\"");
                main->Shake(id);
            } else {
                main->Shake();
            }
            return {{"shaking", main->HasToShake()}};
        });
}

}  // namespace mw
