#pragma once
// WallEnds: keeps a wall's rounded end colliders at the ends of its box. Designers resize a wall by
// overriding the box's size (with the block and caps that show it); the end colliders are separate
// objects, so without this a shortened wall would still stop marbles at its authored length, and a
// lengthened one would have square ends inside its visible caps.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class Transform;

class WallEnds : public Component {
    MW_COMPONENT(WallEnds, Component)

  public:
    static void Describe(TypeBuilder<WallEnds>& t);

    // Designer values: the end colliders, placed on the box's local y axis at +half and -half its size.
    Ref<Transform> _top;
    Ref<Transform> _bottom;

    // The scene's overrides are in by the creation step.
    void OnCreate() override;
    void PlaceEnds();
};

}  // namespace mw
