#pragma once
// The look a marble wears, as the marble sees it. The meta game's MarbleSkin implements it on a
// child of the marble and attaches itself when created; a marble without one shows its colour
// materials itself.
#include "platform/core/asset_database.h"

namespace mw {

class Marble;
class MarbleColor;

class IMarbleSkin {
  public:
    virtual ~IMarbleSkin() = default;
    // The marble was given a colour: the standard (or cannon) skin goes on at once, the player's
    // selection on the next physics step.
    virtual void SetColor(const AssetRef<MarbleColor>& color) = 0;
    // Only the standard skin shows the stop, lock and blink materials.
    virtual bool IsStandardSkin() const = 0;
    // The marble it dresses was taken back by its pool and has a new id.
    virtual void AttachedTo(Marble& marble) = 0;
};

}  // namespace mw
