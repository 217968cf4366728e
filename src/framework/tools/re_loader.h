#pragma once
// ReLoader: the developer reload bar (development builds only). Kept across scene loads from its
// creation; a later copy (the entry scene loaded again) destroys its own object. Outside the entry
// scene it draws five buttons along the bottom of the screen:
//   PREV (level - 1, then the entry scene), MENU (the entry scene), RELOAD (the active scene again),
//   RESET (every preference deleted, level 0, the entry scene), NEXT (level + 1, the entry scene).
// Loading the entry scene runs the entry sequence again, which picks the scene of the new level.
#include "platform/core/component.h"

namespace mw::BaseTemplate {

class ReLoader : public Component {
    MW_COMPONENT(ReLoader, Component)

  public:
    static constexpr float kButtonHeight = 96;
    static constexpr float kTopAboveBottom = 104;
    static constexpr float kFontSize = 32;

    void OnCreate() override;
    void OnFrame() override;

    void Previous();
    void Menu();
    void Reload();
    void Reset();
    void Next();

  private:
    bool _duplicate = false;
};

}  // namespace mw::BaseTemplate
