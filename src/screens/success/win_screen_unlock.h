#pragma once
// WinScreenUnlock: the success screen's second panel, the progress towards the next marble skin of
// the inventory's success-screen list. Each win adds fillIncrementPerLevel percent to the skin on
// show, a rewarded video fillIncrementPerRV; a video that takes it past 100 % unlocks and selects
// it. A continue from a full gauge lends the skin for the next level when tasting is allowed, and
// the next panel offers to keep it for a video ("Keep it"); the lending itself is the inventory's
// (ISkinTasting).
//
// Stored: "CurrentWinscreenObject" (where the search for the next skin starts) and
// "WinscreenObjectRatio_" + index (float, 1.0 = 100 %). A stored ratio that is not a number or lies
// outside what the increments can make counts as 0 (one line) and never unlocks by itself; a
// valid one is read clamped to [0, 1]. Tweens on the unscaled clock. Main thread.
#include <string>

#include "framework/items/item_object.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "screens/success/second_panels.h"

namespace mw {

class Button;
class Image;
class Label;
class SceneObject;

class WinScreenUnlock : public Component, public IWinScreenUnlock {
    MW_COMPONENT(WinScreenUnlock, Component)

  public:
    static void Describe(TypeBuilder<WinScreenUnlock>& t);

    int GetNextObjectIndex() override;
    void Setup() override;
    // Bound to the video button (only while the panel is active) and to the panel's continue.
    void RV_ButtonClicked();
    void Continue();
    void HandleWinScreenUnlockReward(bool success);
    void GetReward_RVSeen();

    // The stored progress of list entry `index`, as described above.
    float StoredRatio(int index) const;
    static std::string RatioKey(int index) { return "WinscreenObjectRatio_" + std::to_string(index); }

    const AssetRef<ItemObject>& ShownItem() const { return _shownItem; }
    int ShownItemIndex() const { return _shownItemIndex; }
    float CurrentUnlockRatio() const { return _currentUnlockRatio; }
    bool Tasting() const { return _tasting; }
    bool IsSetUp() const { return _setUp; }

    // Designer values.
    int fillIncrementPerLevel = 10;
    int fillIncrementPerRV = 20;
    Ref<Image> jauge_fill;
    Ref<Image> thumbnail_fill;
    Ref<Image> thumbnail_bg;
    Ref<Label> jaugeText;
    Ref<Label> buttonText;
    Ref<SceneObject> rvGroup;
    Ref<SceneObject> continueGroup;
    Ref<SceneObject> fx;
    Ref<Label> EnjoyThisSkinLabel;
    Ref<Button> rvButton;
    Ref<Button> continueButton;

    void OnCreate() override;

  private:
    void StoreRatio(int index, float ratio);
    void TweenFills(float from, float to, float duration);
    bool ReachesFullWithVideo() const;

    AssetRef<ItemObject> _shownItem;
    int _shownItemIndex = -1;
    float _currentUnlockRatio = 0;
    bool _tasting = false;
    bool _setUp = false;
};

// "⌊p × 100⌋ %" without the float's last-bit error turning 80 % into 79 %.
std::string PercentText(float ratio);

}  // namespace mw
