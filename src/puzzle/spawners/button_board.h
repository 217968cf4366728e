#pragma once
// ButtonBoard: the scene singleton under the play field that carries the colour buttons. On its first
// frame it creates one EmitterButton per spawner colour, left to right in the spawners' x order, on a
// row 6 units wide centred on _buttonBaseOffset. In cannon mode the board tilts by -23 degrees about x
// and uses the cannon button.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "framework/state/mono_singleton.h"
#include "platform/core/asset_database.h"
#include "platform/core/ref.h"
#include "puzzle/marbles/marble_color.h"

namespace mw {

class EmitterButton;
class AmbiantColorsPalette;
class MeshRenderer;

class ButtonBoard : public BaseTemplate::MonoSingleton<ButtonBoard> {
    MW_COMPONENT(ButtonBoard, BaseTemplate::MonoSingleton<ButtonBoard>)

  public:
    static void Describe(TypeBuilder<ButtonBoard>& t);

    // Local x of the i-th of n buttons relative to the row's centre.
    static float ButtonOffsetX(int index, int count);

    // The buttons made on the first frame, left to right.
    const std::vector<Ref<EmitterButton>>& Buttons() const { return _buttons; }

    void SetSkin(const AmbiantColorsPalette& palette);

    void OnStart() override;
    void OnPhysicsStep() override;

  private:
    PrefabRef _buttonPrefab;
    PrefabRef _buttonCannonPrefab;
    glm::vec3 _buttonBaseOffset{0};
    Ref<MeshRenderer> _renderer;
    AssetRef<AmbiantColorsPalette> _cannonSkin;
    std::string _currentSkinLabel;
    std::vector<Ref<EmitterButton>> _buttons;
};

}  // namespace mw
