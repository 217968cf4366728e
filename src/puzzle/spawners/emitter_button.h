#pragma once
// EmitterButton: one colour button. A release over the button makes every spawner of its colour try
// to fire; with the level value AllowHold, holding it keeps them trying every frame. Presses count
// only in the GAME state before success; a shown loss blocks the launches.
#include <vector>

#include "platform/core/asset_database.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "puzzle/marbles/marble_color.h"

namespace mw {

class Animator;
class MarbleSpawner;
class MeshRenderer;
class ParticleSystem;
class SkinnedMeshRenderer;

class EmitterButton : public Component {
    MW_COMPONENT(EmitterButton, Component)

  public:
    static void Describe(TypeBuilder<EmitterButton>& t);

    MColors Color() const { return _color; }
    // Takes the colour asset, colours the button, binds every spawner of that colour in the scene.
    void Init(AssetRef<MarbleColor> mb);
    // Opens the cover (if any) after a 1 s delay, over 1 s.
    void OpenCover();

    const std::vector<Ref<MarbleSpawner>>& Spawners() const { return _spawner; }
    bool Held() const { return _pressed; }
    // Releases over the button that counted as presses in play (a replay recorder reads them).
    int Presses() const { return _presses; }

    void OnCreate() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnPointerDown() override;
    void OnPointerUpAsButton() override;
    void OnPointerExit() override;

  private:
    void LaunchAll();
    void SetPressedLook(bool pressed);

    MColors _color = MColors::Blue;
    std::vector<Ref<MeshRenderer>> _renderer;
    Ref<Animator> _animator;
    AssetRef<MarbleColor> _mb;
    std::vector<Ref<MarbleSpawner>> _spawner;
    Ref<ParticleSystem> _particles;
    Ref<SkinnedMeshRenderer> _buttonCover;
    bool _pressed = false;
    int _presses = 0;
};

}  // namespace mw
