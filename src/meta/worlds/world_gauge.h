#pragma once
// WorldGauge: the progress through the current block of levels, between the picture of the world
// the player is in and the one the block leads to. One sits on the in-game screen, one on the
// success screen, which plays it as it shows (the fill runs to where this win leaves the block).
// Hidden when worlds are off, on bonus levels and once every world has been passed. Pictures are
// sprite paths; tweens on the unscaled clock, the scale punch on the game clock. Main thread.
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "framework/items/worlds_details.h"
#include "framework/roles/meta_panel_roles.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class Image;

class WorldGauge : public Component, public IWorldGauge {
    MW_COMPONENT(WorldGauge, Component)

  public:
    static void Describe(TypeBuilder<WorldGauge>& t);

    void OnStart() override;
    void Play() override;
    void Unscale();

    float TargetFill() const { return _targetFill; }
    float Fill() const;
    // The world the gauge leads to (-1: none, the gauge is hidden).
    int NextWorld() const { return _nextWorld; }

    // Designer values.
    Ref<Image> _currentWorldImage;
    Ref<Image> _nextWorldImage;
    Ref<Image> _gaugeInside;
    std::shared_ptr<WorldsDetails> _worldsDetails;
    bool _winScreenGauge = false;
    std::string _defaultWorldImage;

  private:
    std::string CurrentWorldPicture() const;

    float _targetFill = 0;
    glm::vec3 _baseScale{1};
    int _nextWorld = -1;
};

}  // namespace mw
