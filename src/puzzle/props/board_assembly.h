#pragma once
// Board assembly aids, used while a level is being built (the "snap_level" driver command of
// development builds runs them and writes the scene back); none of them acts during play.
//
// - Module: a board piece. CheckSnap() looks, for each SnapPoint under it in hierarchy order, one
//   unit along the point's up direction for another module's SnapPoint (colliders on the layer
//   kSnapPointsLayer); the first one found moves the whole module so that the two points meet.
// - SnapPoint: a connector on a module; give it a small collider on kSnapPointsLayer.
// - Snapable: puts its object on the grid: x and y to the nearest multiple of _snapValue (half-way
//   goes to the even multiple), z to _zPosition.
// - ColorSetter: finds the renderers a board palette colours: "background", "Board", every
//   "Emitter_Tube", and every renderer whose name contains "LD".
// Main thread.
#include <vector>

#include "platform/core/asset_database.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class MeshRenderer;
class SnapPoint;

class Module : public Component {
    MW_COMPONENT(Module, Component)

  public:
    static void Describe(TypeBuilder<Module>& t);
    static constexpr int kSnapPointsLayer = 8;
    static constexpr float kSnapReach = 1;
    // True when the module moved.
    bool CheckSnap();
};

class SnapPoint : public Component {
    MW_COMPONENT(SnapPoint, Component)

  public:
    static void Describe(TypeBuilder<SnapPoint>& t);
};

class Snapable : public Component {
    MW_COMPONENT(Snapable, Component)

  public:
    static void Describe(TypeBuilder<Snapable>& t);
    // v to the nearest multiple of step (ties to the even multiple); v itself for a step of 0 or less.
    static float SnapCoordinate(float v, float step);
    // True when the object moved.
    bool Snap();

  private:
    float _zPosition = 0.5f;
    float _snapValue = 0.5f;
};

class ColorSetter : public Component {
    MW_COMPONENT(ColorSetter, Component)

  public:
    static void Describe(TypeBuilder<ColorSetter>& t);
    // Looks the renderers up by name in the loaded scenes.
    void FindRenderers();
    // Palettes are applied by the board's own components during play; nothing to do here.
    void Apply() {}

    AssetRef<DataAsset> Palette;
    Ref<MeshRenderer> Background;
    Ref<MeshRenderer> Board;
    std::vector<Ref<MeshRenderer>> Tubes;
    std::vector<Ref<MeshRenderer>> EmittersMesh;
};

}  // namespace mw
