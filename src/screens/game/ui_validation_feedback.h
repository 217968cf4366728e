#pragma once
// UIValidationFeedback: one slot of the in-game row. Created empty; when a stop accepts a marble the
// next empty slot takes that colour and pops its filled image in. A slot never empties again.
#include "platform/core/asset_database.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/tween/animation_curve.h"
#include "puzzle/marbles/marble_color.h"

namespace mw {

class Image;
class ParticleSystem;
class SceneObject;

class UIValidationFeedback : public Component {
    MW_COMPONENT(UIValidationFeedback, Component)

  public:
    static void Describe(TypeBuilder<UIValidationFeedback>& t);

    // Takes the colour record of `color` ("EColors/" + its name) and tints the filled image with its
    // ColorUI; the colour mark shows when that colour's marbles carry a pattern. A missing record
    // leaves the slot as it was (the loader logs it).
    void Init(MColors color);
    // Width of the empty image's rectangle, canvas units (0 without one).
    float GetWidth() const;
    // Fills the slot: the particle effect plays and the filled image pops from scale 0 to 1.
    void Activate();

    bool Activated() const { return _activated; }
    const AssetRef<MarbleColor>& Color() const { return _color; }

    void OnCreate() override;

    // Designer values.
    Ref<Image> _background;
    Ref<Image> _foreground;
    float _duration = 0.6f;  // seconds of the fill pop
    AnimationCurve _curve;   // its ease; linear when empty
    Ref<ParticleSystem> PopFX;
    // Drawn over the filled image for colours whose marbles carry a pattern, so the row reads without
    // colour vision; may be absent.
    Ref<SceneObject> ColorMark;

  private:
    bool _activated = false;
    AssetRef<MarbleColor> _color;
};

}  // namespace mw
