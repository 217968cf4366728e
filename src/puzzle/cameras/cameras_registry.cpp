/*
 * Registers the camera component types and two automation commands, one that reports the camera
 * state as JSON and one that starts a shake. The read command gathers from whichever of the brain,
 * intro, auto focus and shake service the scene has, so a reader must expect keys to be absent.
 * The shake command turns bad requests into command errors before it reaches MainCamera, which
 * would only log them.
 */
#include "puzzle/cameras/cameras_registry.h"

#include <string>
#include <vector>

#include <glm/common.hpp>

#include "platform/core/command_table.h"
#include "platform/core/engine.h"
#include "platform/core/type_registry_impl.h"
#include "platform/render/camera.h"
#include "platform/render/camera_brain.h"
#include "platform/render/virtual_camera.h"
#include "puzzle/cameras/camera_auto_focus.h"
#include "puzzle/cameras/camera_auto_switch.h"
#include "puzzle/cameras/camera_bounds.h"
#include "puzzle/cameras/camera_speed_behavior.h"
#include "puzzle/cameras/camera_switch.h"
#include "puzzle/cameras/camera_switcher.h"
#include "puzzle/cameras/main_camera.h"
#include "puzzle/cameras/resolution_scaler.h"
#include "puzzle/cameras/shake_profile.h"
#include "puzzle/spawners/button_board.h"

namespace mw {

using BaseTemplate::MainCamera;

void RegisterCameraTypes() {
    RegisterTypes<CameraSwitch, CameraAutoSwitch, MainCamera, BaseTemplate::ShakeProfile, CameraBounds,
                  CameraAutoFocus, CameraSpeedBehavior, CameraSwitcher, ResolutionScaler>();
}

namespace {

// Where the play points (stops, spawners and their queues) fall on the main camera's viewport:
// their bounding box, and whether every one of them is on screen.
nlohmann::json Framing(Engine& engine) {
    // No main camera gives a JSON null, which a caller can tell apart from a scene without play
    // points, reported as a count of 0.
    const Camera* cam = Camera::Main();
    if (!cam) return nullptr;
    // The box starts inside out so that the first point sets both corners. With no points these
    // start values would remain, which is why the empty case returns without a box.
    glm::vec2 lo(1e9f), hi(-1e9f);
    bool inView = true;
    const std::vector<glm::vec3> points = CameraBounds::CollectPlayPoints(engine);
    for (const glm::vec3& p : points) {
        const glm::vec3 v = cam->WorldToViewportPoint(p);
        lo = glm::min(lo, glm::vec2(v));
        hi = glm::max(hi, glm::vec2(v));
        // The depth test is needed because a point behind the camera can still project into 0..1.
        // Points at (0.2, 0.5) and (1.1, 0.7) give min (0.2, 0.5), max (1.1, 0.7) and allInView
        // false, since 1.1 is past the right edge.
        inView = inView && v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
    }
    if (points.empty()) return {{"points", 0}};
    return {{"points", points.size()}, {"min", {lo.x, lo.y}}, {"max", {hi.x, hi.y}}, {"allInView", inView}};
}

}  // namespace

void RegisterCameraCommands() {
    CommandTable::Global().Add(
        "read_camera",
        "the virtual camera the brain shows and whether it blends, the board's local position, the zoom, "
        "the framing (viewport box of the stops and spawners) and the running shake",
        [](Engine& engine, const nlohmann::json&) -> nlohmann::json {
            // These two keys are present even without a brain; "board", "zoom", "zoomSettled",
            // "shaking" and "noise" appear only when their source exists.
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
            if (CameraAutoFocus* focus = engine.FindAny<CameraAutoFocus>()) {
                out["zoom"] = focus->Zoom();
                out["zoomSettled"] = focus->Done();
            }
            out["framing"] = Framing(engine);
            if (MainCamera* main = MainCamera::Instance()) {
                out["shaking"] = main->HasToShake();
                // The gains are the live values, so during a fading shake they are lower than the
                // profile's.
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
                // Checked here because Shake(id) answers an unknown ID with a log line only, and
                // the caller would take the command for a success. An ID listed without a profile
                // passes this test and still starts nothing.
                if (!main->ShakeProfiles().contains(id))
                    throw CommandError("no shake profile \"" + id + "\"");
                main->Shake(id);
            } else {
                main->Shake();
            }
            // Read back after the call: true means a shake is recorded, even if no virtual camera
            // is there to move. A default shake without a profile leaves the earlier state in
            // place.
            return {{"shaking", main->HasToShake()}};
        });
}

}  // namespace mw
