#pragma once
// KVGameView: the game's in-game screen (head-up display of the GAME state): level label, retry and
// settings buttons, the move counter, a row of slots that fill as stops catch marbles, the "Combo"
// badge with its coins, the failure marker and the loss display that blocks launching.
//
// The puzzle reaches it as KVGameView::Instance() (the GameView singleton seen as this screen).
// The combo window runs on the unscaled clock; scheduled calls (RemoveLoose, Reset, CleanCombo) and
// tweens on the game clock unless stated. Main thread, any hook of the frame.
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/asset_database.h"
#include "platform/core/ref.h"
#include "platform/tween/animation_curve.h"
#include "puzzle/marbles/marble_color.h"
#include "puzzle/rules/in_game_screen.h"
#include "screens/game/customizable_game_view.h"

namespace mw {

class Button;
class Image;
class Label;
class RectTransform;
class SceneObject;
class UIGroup;
class UIValidationFeedback;

class KVGameView : public BaseTemplate::CustomizableGameView, public IInGameScreen {
    MW_COMPONENT(KVGameView, BaseTemplate::CustomizableGameView)

  public:
    static void Describe(TypeBuilder<KVGameView>& t);

    // Seconds (unscaled) within which a settling marble extends the combo.
    static constexpr float kComboWindow = 0.66f;
    static constexpr int kComboCoins = 25;

    // The scene's GameView singleton when it is this screen, else nullptr.
    static KVGameView* Instance();

    // ---- called by the puzzle ----
    // Right after a launch: bumps the counter, counts the move with the puzzle's manager, shows it.
    void AddMove() override;
    // Fills the first empty slot of the row in `color`; nothing when every slot is filled.
    void AddBallFeedback(MColors color) override;
    // A marble settled in a stop of its colour at `worldPostion`: the combo grows, and from 2 on the
    // badge pops there, a coin effect rises and 25 coins are stored.
    void PopCombo(const glm::vec3& worldPostion) override;
    // The failure marker over a lost marble; nothing while the marker is up.
    void ShowFailure(const glm::vec3& worldPostion) override;
    // Ends the combo: last combo time -1, combo 0, the badge shrinks.
    void CancelCombo() override;
    // The badge shrinks (it stays active).
    void CleanCombo();
    // The loss display (2 s after the manager registered the loss): marker up, launches blocked
    // until _duration + 0.6 s from now.
    void OnLose() override;
    // A loss is being shown: spawners refuse to launch, further losses are ignored.
    bool IsOnLoose() const override { return _onLoose; }
    void SetIsOnLoose(bool onLoose) override { _onLoose = onLoose; }
    int CurrentCombo() const { return _currentCombo; }
    void SetCurrentCombo(int combo) { _currentCombo = combo; }
    double LastComboTime() const { return _lastComboTime; }
    void SetLastComboTime(double unscaledTime) { _lastComboTime = unscaledTime; }
    const std::vector<Ref<UIValidationFeedback>>& Feedbacks() const { return _feedbacks; }

    // ---- own steps ----
    void RemoveLoose();
    void Reset();
    // The world-unlock presentation ended: the display fades in (unscaled) and the board slides in.
    void OnWorldUnlocked();
    // Reloads the active scene; the argument is ignored.
    void Reload(bool status);

    void OnCreate() override;
    void OnStart() override;
    void Show(bool isInstant) override;
    void OnRetry() override;

    // Designer values.
    PrefabRef _validationFeedbackPrefab;  // one slot (a UIValidationFeedback at its root)
    Ref<RectTransform> _validationFeedbackParent;
    float _validationFeedSpacing = 10;  // canvas units between two slots
    // The widest the slot row may be, in canvas units (0: no limit); a row of many stops shrinks to
    // it so it stays clear of the controls beside it.
    float _validationFeedbackMaxWidth = 0;
    Ref<Image> _looseImage;
    float _duration = 1;  // seconds the failure marker stays up
    Ref<Label> _moveCountLabel;
    Ref<SceneObject> Combo;  // the badge: a panel with a label among its children
    Ref<Button> _settingsButton;
    Ref<UIGroup> _standardGroup;
    // The world-unlock presentation: a component implementing IWorldUnlock (optional).
    Ref<Component> _worldUnlock;
    PrefabRef _coinFX;
    AnimationCurve BounceCurve;

  private:
    void BuildSlotRow();
    // A screen point (pixels) as an anchored offset from the centre of `rect`'s canvas, in canvas
    // units.
    glm::vec2 ScreenOffsetFromCentre(const RectTransform& rect, glm::vec2 offsetPixels) const;

    bool _onLoose = false;
    std::vector<Ref<UIValidationFeedback>> _feedbacks;
    double _lastComboTime = -1;
    int _currentCombo = 0;
};

}  // namespace mw
