#pragma once
// CannonModeButton: offers the run of three cannon levels for a rewarded video before play starts
// ("GoldSetup" 3 only), and during a run shows how far it has gone ("2/3" and one mark per level
// played). A watched video starts the run at once: "cannon_mode" = 3 and the level is reloaded,
// so the level on show becomes the run's first. The button pulses when play starts and then
// shrinks away. Main thread.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class Button;
class Image;
class Label;
class SceneObject;

class CannonModeButton : public Component {
    MW_COMPONENT(CannonModeButton, Component)

  public:
    static void Describe(TypeBuilder<CannonModeButton>& t);

    void OnStart() override;
    void OnPhysicsStep() override;
    void ButtonCB();
    void RVCallBack(bool succeed);
    void CleanButton();

    bool Done() const { return _done; }

    // Designer values.
    Ref<Image> _image;
    Ref<Button> _button;
    Ref<Label> _textAdvancement;
    std::vector<Ref<SceneObject>> _thumbs;

  private:
    bool _done = false;
};

}  // namespace mw
