/*
 * Sets the opening pose when the component is created, then lets two delayed calls hand the view
 * to the game camera and pop the stop markers. The board's return is not on that timeline: it
 * waits for a call to StartBoardTween, which depends on the home position OnCreate saved. Designer
 * references are looked up again at each use, so an object destroyed between two steps only drops
 * its own step.
 */
#include "puzzle/cameras/camera_switch.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/virtual_camera.h"
#include "platform/time/random.h"
#include "platform/tween/tween.h"
#include "puzzle/marbles/marble.h"  // marble_stop.h needs Marble complete
#include "puzzle/marbles/puzzle_context.h"
#include "puzzle/rules/kv_game_manager.h"
#include "puzzle/spawners/button_board.h"
#include "puzzle/spawners/emitter_button.h"
#include "puzzle/stops/marble_stop.h"

namespace mw {

namespace {

constexpr glm::vec3 kWorldForward{0, 0, 1};

// Also turns away an object whose destruction has begun while the reference still resolves to it.
SceneObject* AliveObject(const Ref<SceneObject>& ref) {
    SceneObject* o = ref.Get();
    return o && !o->IsBeingDestroyed() ? o : nullptr;
}

// Fisher-Yates on the engine's stream. A sort with a comparison that answers at random is not a
// strict weak order: std::sort may read past the range with one, and the order is biased anyway.
void Shuffle(std::vector<MarbleStop*>& stops) {
    // The cast to int comes before the subtraction, so an empty list starts at -1 and skips the
    // loop instead of wrapping to a huge index. The swap needs Range to leave out its upper bound:
    // at the last slot, i + 1 would index past the end.
    for (int i = static_cast<int>(stops.size()) - 1; i > 0; --i)
        std::swap(stops[i], stops[Random::Range(0, i + 1)]);
}

}  // namespace

void CameraSwitch::Describe(TypeBuilder<CameraSwitch>& t) {
    t.Field("StartCamera", &CameraSwitch::StartCamera);
    t.Field("GameCamera", &CameraSwitch::GameCamera);
    t.Field("CameraMoveStart", &CameraSwitch::CameraMoveStart).Min(0);
    t.Field("PanelTweenDuration", &CameraSwitch::PanelTweenDuration).Min(0);
    t.Field("PanelTweenDelay", &CameraSwitch::PanelTweenDelay).Min(0);
    t.Field("StartCameraOffset", &CameraSwitch::StartCameraOffset);
    t.Field("_marbleStopApparitionDuration", &CameraSwitch::_marbleStopApparitionDuration).Min(0);
    t.Field("_marbleStopApparitionDelay", &CameraSwitch::_marbleStopApparitionDelay).Min(0);
    t.Field("ButtonPanel", &CameraSwitch::ButtonPanel);
    t.Field("LightNormal", &CameraSwitch::LightNormal);
    t.Field("LightCannon", &CameraSwitch::LightCannon);
    t.Field("_panelMove", &CameraSwitch::_panelMove);
}

glm::vec3 CameraSwitch::StartPosition(const glm::vec3& gameCamera, const glm::vec3& offset) {
    // For z = -100 this is (-20) / 3 * 1.5 = -10, and subtracting left * -10 moves the pose 10
    // units left. From z = -80 upwards the value is capped at 0 and only the offset counts.
    const float back = std::min((gameCamera.z + 80) / 3 * 1.5f, 0.0f);
    return gameCamera + offset - kWorldLeft * back;
}

float CameraSwitch::PopDelay(int index, int count, float span) {
    // With a span of 0.5 and 5 stops the delays are 0, 0.1, 0.2, 0.3 and 0.4, so the last pop
    // starts one share before the span ends. A count of 0 gives 0 instead of a division by zero.
    return count > 0 ? span / static_cast<float>(count) * static_cast<float>(index) : 0;
}

void CameraSwitch::OnCreate() {
    VirtualCamera* start = Alive(StartCamera);
    VirtualCamera* game = Alive(GameCamera);
    if (start) {
        start->Priority = kStartCameraPriority;
        if (game) {
            // Computed once from where the game camera stands now; a later move of the game camera
            // does not carry the start camera along.
            start->GetTransform().SetPosition(
                StartPosition(game->GetTransform().Position(), StartCameraOffset));
            if (game->Priority >= kStartCameraPriority)
                Log::DevWarning("CameraSwitch : the game camera's priority " +
                                std::to_string(game->Priority) +
                                " is not below the start camera's; the intro pose will not show");
        } else {
            Log::Error("CameraSwitch : no GameCamera; the start camera keeps its authored position");
        }
    } else {
        Log::Error("CameraSwitch : no StartCamera; the level starts on the game camera");
    }

    if (ButtonBoard* board = Alive(ButtonPanel)) {
        Transform& t = board->GetTransform();
        // The home must be read before the push. With _panelMove at 30, a board at local z = 5
        // waits at z = -25 and later slides back to 5.
        _boardHome = t.LocalPosition();
        _boardPushedBack = true;
        t.SetLocalPosition(_boardHome - kWorldForward * _panelMove);
    } else {
        Log::Error("CameraSwitch : no ButtonPanel; there is no board to slide in");
    }

    const KVGameManager* manager = KVGameManager::Instance();
    // Only the two waits fall away here: the pops are still spread over
    // _marbleStopApparitionDuration, and the board stays back until StartBoardTween.
    if (manager && manager->QuickDebugMode) {
        Switch();
        PopMarbleStop();
        return;
    }
    // The two timers are independent. With the default values the first markers pop at 0.2
    // seconds, before the camera switch at 0.5.
    Invoke("Switch", CameraMoveStart, [this] { Switch(); });
    Invoke("Pop", _marbleStopApparitionDelay, [this] { Pop(); });
}

void CameraSwitch::OnStart() {
    const bool cannon = GetEngine().Prefs().GetInt("cannon_mode", 0) > 0;
    if (SceneObject* normal = AliveObject(LightNormal)) normal->SetActive(!cannon);
    if (SceneObject* lights = AliveObject(LightCannon)) lights->SetActive(cannon);
}

void CameraSwitch::Switch() {
    if (VirtualCamera* start = Alive(StartCamera)) start->Owner().SetActive(false);
}

void CameraSwitch::PopMarbleStop() {
    std::vector<MarbleStop*> stops = GetEngine().FindAll<MarbleStop>();
    Shuffle(stops);
    const int n = static_cast<int>(stops.size());
    // A stop's rank is its place after the shuffle, so the delays stay evenly spaced while the
    // order on the board changes with each call.
    for (int i = 0; i < n; ++i) stops[i]->PopStop(PopDelay(i, n, _marbleStopApparitionDuration));
}

// _boardPushedBack guards against a board that was not there in OnCreate: _boardHome would still
// be zero, and the slide would drag the board to its parent's origin.
void CameraSwitch::StartBoardTween() {
    ButtonBoard* board = Alive(ButtonPanel);
    if (!board) return;
    // The slide only undoes the push-back, so a repeated call cannot carry the board past its place.
    if (_boardPushedBack)
        Tween::LocalMove(board->GetTransform(), _boardHome, PanelTweenDuration)
            .SetDelay(PanelTweenDelay)
            .SetUnscaled();
    // Runs right away, without waiting for the slide, and also when there was no push-back to
    // undo.
    for (EmitterButton* button : board->Owner().GetComponentsInChildren<EmitterButton>()) button->OpenCover();
}

}  // namespace mw
