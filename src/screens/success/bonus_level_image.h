#pragma once
// BonusLevelImage: the picture of the next bonus level on the success screen's bonus offer; the
// puzzle sets it (IBonusLevelImage) before the screen shows.
#include <vector>

#include "framework/roles/meta_panel_roles.h"
#include "framework/state/mono_singleton.h"
#include "platform/ui/sprite.h"

namespace mw {

class BonusLevelImage : public BaseTemplate::MonoSingleton<BonusLevelImage>, public IBonusLevelImage {
    MW_COMPONENT(BonusLevelImage, BaseTemplate::MonoSingleton<BonusLevelImage>)

  public:
    static void Describe(TypeBuilder<BonusLevelImage>& t);
    // An index past the list, or one whose picture did not load, leaves the picture as it is.
    void SetIndex(int index) override;

    std::vector<SpriteRef> Sprites;  // one per bonus scene
};

}  // namespace mw
