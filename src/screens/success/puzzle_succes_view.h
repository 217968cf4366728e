#pragma once
// PuzzleSuccesView: the plain success screen of the template, for games without rewards on their end
// screen: a title, one praise word and one emoji picked by the level, particles, a panel that fades
// in after a pause, and a short run of light haptic pulses. Continue works once that panel is nearly
// opaque, so a tap meant for the board does not skip the screen.
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "screens/base/success_view.h"

namespace mw {
class Image;
class Label;
class SceneObject;
class UIGroup;
}  // namespace mw

namespace mw::BaseTemplate {

class PuzzleSuccesView : public SuccessView {
    MW_COMPONENT(PuzzleSuccesView, SuccessView)

  public:
    static void Describe(TypeBuilder<PuzzleSuccesView>& t);

    void Show(bool isInstant) override;
    void OnContinueButton() override;
    virtual void PlayParticles();

    // Designer values.
    bool _playParticles = false;
    float _particlesDelay = 0;
    std::vector<Ref<SceneObject>> _winParticles;
    Ref<Label> _levelCompletedLabel;
    Ref<Label> _niceWordLabel;
    std::vector<std::string> _niceWords{"GROOVY", "NICE!"};
    std::string _levelCompletedPrefix = "LEVEL ";
    std::string _levelCompletedSufix = " COMPLETED";
    Ref<UIGroup> _delayedCanvas;
    float _delayBeforeUIs = 2;              // seconds
    float _delayApparitionDuration = 0.5f;  // seconds
    std::vector<Ref<Image>> _emojis;
    int _hapticCount = 0;

  private:
    static constexpr int kHapticPulses = 9;
    void Haptic();
};

}  // namespace mw::BaseTemplate
