#pragma once
// CameraSwitch: the level intro, a scene singleton.
//
// On creation the start camera takes over (priority kStartCameraPriority, at StartCameraOffset from
// the game camera) and the button board is pushed _panelMove units back. CameraMoveStart seconds
// later the start camera's object is switched off and the camera brain blends to the game camera;
// from _marbleStopApparitionDelay on, the stop markers pop one after another, in a random order of
// the engine's random stream, spread over _marbleStopApparitionDuration. On its first frame it shows
// the light set of the level (cannon mode or normal). The in-game screen calls StartBoardTween() to
// slide the board back into place. With the game manager's QuickDebugMode the delays are skipped.
//
// Delays run on the game clock, except the board's slide, which runs on the unscaled clock.
// Missing designer references are logged once each and their step is skipped. Main thread.
#include <glm/vec3.hpp>

#include "framework/roles/camera_roles.h"
#include "framework/state/mono_singleton.h"
#include "platform/core/ref.h"

namespace mw {

class ButtonBoard;
class SceneObject;
class VirtualCamera;

class CameraSwitch : public BaseTemplate::MonoSingleton<CameraSwitch>, public IBoardIntro {
    MW_COMPONENT(CameraSwitch, BaseTemplate::MonoSingleton<CameraSwitch>)

  public:
    static void Describe(TypeBuilder<CameraSwitch>& t);

    // The game camera's authored priority must stay below this for the intro pose to be seen.
    static constexpr int kStartCameraPriority = 30;

    // Where the intro pose stands for a game camera at `gameCamera`: the offset, and for a game
    // camera farther back than z = -80, (-80 - z) / 2 units more to the left.
    static glm::vec3 StartPosition(const glm::vec3& gameCamera, const glm::vec3& offset);
    // Game seconds after Pop() at which the stop of rank `index` among `count` pops: ranks share
    // `span` evenly, the first at 0.
    static float PopDelay(int index, int count, float span);

    // Slides the board forward to its authored place over PanelTweenDuration after PanelTweenDelay
    // (unscaled clock) and opens the covers of the board's buttons. Calling it again while or after
    // the board slides leaves the board at its authored place.
    void StartBoardTween() override;
    // Switches the start camera's object off, so the brain blends to the game camera.
    void Switch();
    // Both pop every stop marker of the loaded scenes, in a fresh random order.
    void Pop() { PopMarbleStop(); }
    void PopMarbleStop();

    void OnCreate() override;
    void OnStart() override;

    // ---- designer values ----
    Ref<VirtualCamera> StartCamera;
    Ref<VirtualCamera> GameCamera;
    float CameraMoveStart = 0.5f;     // game seconds before Switch()
    float PanelTweenDuration = 0.5f;  // unscaled seconds of the board's slide
    float PanelTweenDelay = 0.3f;     // unscaled seconds before it
    glm::vec3 StartCameraOffset{0};   // world units from the game camera
    Ref<ButtonBoard> ButtonPanel;
    Ref<SceneObject> LightNormal;
    Ref<SceneObject> LightCannon;

  private:
    float _marbleStopApparitionDuration = 0.5f;  // game seconds over which the markers pop
    float _marbleStopApparitionDelay = 0.2f;     // game seconds before the first pops
    float _panelMove = 30;                       // world units of the board's slide

    // The board's local position before it was pushed back; valid when _boardPushedBack.
    glm::vec3 _boardHome{0};
    bool _boardPushedBack = false;
};

}  // namespace mw
