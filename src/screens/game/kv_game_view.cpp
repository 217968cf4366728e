/*
 * Drives the in-game display from calls the puzzle makes: moves, caught marbles, combos and losses
 * each change their own widgets. OnCreate builds the slot row from the stops in the scene, so
 * those must exist by then. Show either starts the board intro at once or holds it back until the
 * world-unlock presentation calls OnWorldUnlocked. Timed effects chain through Invoke: a loss runs
 * OnLose, RemoveLoose, then Reset, and a combo badge runs PopCombo, then CleanCombo. The loss flag
 * and the combo count are the state these steps share.
 */
#include "screens/game/kv_game_view.h"

#include "platform/audio/audio.h"

#include <algorithm>
#include <string>

#include "framework/game_manager/game_manager.h"
#include "framework/pooling/pooled_effects.h"
#include "framework/roles/camera_roles.h"
#include "framework/roles/meta_panel_roles.h"
#include "platform/core/field_codec.h"
#include "platform/core/scene_object.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/time/random.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_group.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/rules/kv_game_manager.h"
#include "puzzle/stops/marble_stop.h"
#include "screens/game/ui_validation_feedback.h"

namespace mw {

using BaseTemplate::GameManager;

namespace {

constexpr glm::vec3 kWorldForward{0, 0, 1};
constexpr glm::vec3 kWorldUp{0, 1, 0};

void StartBoardIntro() {
    if (IBoardIntro* intro = FindPartner<IBoardIntro>()) intro->StartBoardTween();
}

// Half the screen in whole pixels (the centre the badge and the marker are placed from).
glm::vec2 HalfScreen() {
    // Integer division drops the odd pixel, so a width of 1081 gives 540.
    const int halfWidth = Screen::Width() / 2;
    const int halfHeight = Screen::Height() / 2;
    return {static_cast<float>(halfWidth), static_cast<float>(halfHeight)};
}

// The screen point of a world position through the main camera; the screen centre without one.
glm::vec2 ScreenPointOf(const glm::vec3& world) {
    if (Camera* camera = Camera::Main()) {
        const glm::vec3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    return HalfScreen();
}

}  // namespace

void KVGameView::Describe(TypeBuilder<KVGameView>& t) {
    t.Field("_validationFeedbackPrefab", &KVGameView::_validationFeedbackPrefab);
    t.Field("_validationFeedbackParent", &KVGameView::_validationFeedbackParent);
    t.Field("_validationFeedSpacing", &KVGameView::_validationFeedSpacing);
    t.Field("_validationFeedbackMaxWidth", &KVGameView::_validationFeedbackMaxWidth).Min(0);
    t.Field("_looseImage", &KVGameView::_looseImage);
    t.Field("_duration", &KVGameView::_duration).Min(0);
    t.Field("_moveCountLabel", &KVGameView::_moveCountLabel);
    t.Field("Combo", &KVGameView::Combo);
    t.Field("_settingsButton", &KVGameView::_settingsButton);
    t.Field("_standardGroup", &KVGameView::_standardGroup);
    t.Field("_worldUnlock", &KVGameView::_worldUnlock);
    t.Field("_coinFX", &KVGameView::_coinFX);
    t.Field("BounceCurve", &KVGameView::BounceCurve);
    t.Field("_onLoose", &KVGameView::_onLoose);
    t.Field("_currentCombo", &KVGameView::_currentCombo);
}

KVGameView* KVGameView::Instance() {
    // The cast yields null when there is no current game view or when it is another kind of
    // screen, so callers must test the result.
    return dynamic_cast<KVGameView*>(GameView::Instance());
}

void KVGameView::OnCreate() {
    if (Button* settings = _settingsButton.Get()) {
        settings->OnClick.Subscribe([] {
            if (ISettingsPanel* panel = FindPartner<ISettingsPanel>()) panel->Open();
        });
    }
    // The marker is hidden by scale, not by its active state: ShowFailure and OnLose grow it to 1,
    // RemoveLoose shrinks it back to 0.
    if (Image* marker = _looseImage.Get()) marker->GetTransform().SetLocalScale(glm::vec3(0));
    GameManager* gm = GameManager::Instance();
    if (gm && gm->IsBonusLevel()) {
        // On a bonus level the row is not built, so _feedbacks stays empty and AddBallFeedback
        // finds nothing to fill.
        if (RectTransform* parent = _validationFeedbackParent.Get()) parent->Owner().SetActive(false);
    } else {
        BuildSlotRow();
    }
    if (Label* counter = _moveCountLabel.Get()) counter->SetText("0");
}

void KVGameView::OnStart() {
    if (SceneObject* badge = Combo.Get()) badge->SetActive(false);
    BaseTemplate::PooledEffects::Prepare(_coinFX);
    if (!BounceCurve.Empty()) Tween::PrepareEase(*this, BounceCurve);
    // The base step subscribes the retry button, and its handler reaches the OnRetry override
    // below through the virtual call.
    CustomizableGameView::OnStart();
}

void KVGameView::BuildSlotRow() {
    RectTransform* parent = _validationFeedbackParent.Get();
    if (!parent) return;
    int n = 0;
    GetEngine().ForEachOf<MarbleStop>([&](MarbleStop&) { ++n; });
    if (n > 0 && !_validationFeedbackPrefab) {
        Log::Error("KVGameView : no authored slot (_validationFeedbackPrefab); the slot row stays empty");
        // A zero count skips the loop but not the layout below, which then sizes the parent to its
        // bare 48 units.
        n = 0;
    }
    _feedbacks.clear();
    for (int i = 0; i < n; ++i) {
        SceneObject* slot = GetEngine().Instantiate(*_validationFeedbackPrefab, parent);
        UIValidationFeedback* feedback = slot ? slot->GetComponent<UIValidationFeedback>() : nullptr;
        if (!feedback) {
            Log::Error("KVGameView : the authored slot has no UIValidationFeedback at its root");
            // A slot without the component could not be filled, so it is destroyed; the row then
            // has fewer slots than there are stops.
            if (slot) GetEngine().Destroy(*slot);
            continue;
        }
        _feedbacks.emplace_back(feedback);
    }
    const float w = _feedbacks.empty() ? 0.0f : _feedbacks.front()->GetWidth();
    const float s = _validationFeedSpacing;
    const float count = static_cast<float>(_feedbacks.size());
    for (std::size_t i = 0; i < _feedbacks.size(); ++i) {
        // Centres the row on the parent's origin. With three slots of width 100 and spacing 10 the
        // row spans 320, so the centres fall at -110, 0 and 110.
        const float x = static_cast<float>(i) * (w + s) - (w * count + s * (count - 1)) / 2 + w / 2;
        Transform& t = _feedbacks[i]->GetTransform();
        // A fresh element takes a plain local position only once its anchored position has been
        // laid out; before that the first layout would put it back at its authored place.
        if (auto* rect = dynamic_cast<RectTransform*>(&t))
            rect->SetAnchoredPosition(rect->AnchoredPosition());
        t.SetLocalPosition({x, 0, 0});
    }
    // One spacing per slot plus 48 units of margin: three slots of 100 with spacing 10 give 378.
    // Under a limit of 300 the whole parent scales by about 0.79, slots included, so their
    // positions need no second pass.
    const float width = (w + s) * count + 48;
    parent->SetSize({width, parent->Size().y});
    const float limit = _validationFeedbackMaxWidth;
    const float scale = limit > 0 && width > limit ? limit / width : 1.0f;
    parent->SetLocalScale({scale, scale, 1});
}

void KVGameView::AddBallFeedback(MColors color) {
    for (const Ref<UIValidationFeedback>& slot : _feedbacks) {
        UIValidationFeedback* feedback = slot.Get();
        // Slots fill from left to right; one that is gone or already activated is passed over.
        if (!feedback || feedback->Activated()) continue;
        feedback->Init(color);
        feedback->Activate();
        return;
    }
}

void KVGameView::AddMove() {
    if (Label* counter = _moveCountLabel.Get()) {
        Transform& t = counter->GetTransform();
        // A second launch within half a second would otherwise leave two tweens pulling at the
        // same scale.
        Tween::Kill(&t);
        t.SetLocalScale(glm::vec3(1.5f));
        Tween::Scale(t, 1.0f, 0.5f);
    }
    KVGameManager* manager = KVGameManager::Instance();
    if (!manager) return;
    // The manager counts first and the label then reads its total, so the text follows the
    // manager's count and not a second one kept here.
    manager->CountPlayerMove();
    if (Label* counter = _moveCountLabel.Get()) counter->SetText(std::to_string(manager->MoveCount()));
}

glm::vec2 KVGameView::ScreenOffsetFromCentre(const RectTransform& rect, glm::vec2 offsetPixels) const {
    // Anchored positions are canvas units; the canvas scaler's factor turns pixels into them.
    const Canvas* canvas = rect.GetCanvas();
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    // At a scale factor of 2, 100 pixels become 50 canvas units. A factor of zero or less leaves
    // the offset as it is and avoids the division.
    return scale > 0 ? offsetPixels / scale : offsetPixels;
}

void KVGameView::PopCombo(const glm::vec3& worldPostion) {
    const double now = GetEngine().GetClocks().unscaledNow;
    // The window is measured from the previous marble, not from the first: marbles at 10.0, 10.5
    // and 11.0 s reach combo 3, while a gap of 0.7 s starts again at 1.
    if (now - _lastComboTime > kComboWindow) _currentCombo = 0;
    _currentCombo += 1;
    _lastComboTime = now;
    // The first marble only opens the window; sound, badge and coins begin with the second.
    if (_currentCombo < 2) return;
    GetEngine().GetModule<Audio>().Play("combo", 0.9f);

    SceneObject* badge = Combo.Get();
    if (badge) {
        badge->SetActive(true);
        Transform& t = badge->GetTransform();
        // This also stops a shrink begun by CleanCombo, which would otherwise keep pulling the
        // badge towards zero during the pop.
        Tween::Kill(&t);
        t.SetLocalScale(glm::vec3(0.66f));
        TweenHandle pop = Tween::Scale(t, 1.0f, 0.7f);
        if (!BounceCurve.Empty()) pop.SetEase(BounceCurve);
    }

    const glm::vec2 half = HalfScreen();
    const glm::vec2 p = ScreenPointOf(worldPostion);
    const float a = p.x - half.x;
    const float b = p.y - half.y;

    if (_coinFX) {
        // The effect starts two units back along world z from the marble, then rises four units
        // from there.
        const glm::vec3 from = worldPostion - 2.0f * kWorldForward;
        // Pooled: a combo comes every few seconds in good play. The pool takes the copy back once
        // its coins have faded.
        if (SceneObject* coins = BaseTemplate::PooledEffects::Spawn(GetEngine(), _coinFX, from)) {
            BaseTemplate::PooledEffects::Play(*coins);
            Tween::Move(coins->GetTransform(), from + 4.0f * kWorldUp, 1.5f).SetEase(Ease::OutSine);
        }
    }

    // Paid at each step from 2 on and whatever the combo's size, so a run to x3 earns 50. It comes
    // before the badge test, so a screen without a badge still pays.
    if (GameManager* gm = GameManager::Instance()) gm->SetCurrency(gm->Currency() + kComboCoins);

    if (!badge) return;
    // Keeps the badge near the middle while leaning towards the marble. On a 1080 by 1920 screen x
    // stays within 135 pixels of the centre; y is lowered by 96 pixels, then held within 336. Both
    // are still pixels here and are converted below.
    const float x = std::clamp(a, -half.x * 0.25f, half.x * 0.25f);
    const float y =
        std::clamp(b - 0.05f * static_cast<float>(Screen::Height()), -half.y * 0.35f, half.y * 0.35f);
    if (auto* rect = dynamic_cast<RectTransform*>(&badge->GetTransform())) {
        rect->SetAnchoredPosition(ScreenOffsetFromCentre(*rect, {x, y}));
    }
    if (Label* text = badge->GetComponentInChildren<Label>(true)) {
        text->SetText("Combo x" + std::to_string(_currentCombo));
    }
    badge->GetTransform().SetLocalEulerAngles({0, 0, static_cast<float>(Random::Range(-12, 12))});
    // Without the cancel, the shrink scheduled by the x2 pop would cut the x3 badge short; each
    // pop gets its full 1.3 s.
    CancelInvoke("CleanCombo");
    Invoke("CleanCombo", 1.3f, [this] { CleanCombo(); });
}

void KVGameView::CleanCombo() {
    SceneObject* badge = Combo.Get();
    if (!badge) return;
    Transform& t = badge->GetTransform();
    Tween::Kill(&t);
    Tween::Scale(t, 0.0f, 0.4f);
}

void KVGameView::CancelCombo() {
    _lastComboTime = -1;
    _currentCombo = 0;
    CleanCombo();
}

void KVGameView::ShowFailure(const glm::vec3& worldPostion) {
    // The pending RemoveLoose call doubles as the sign that the marker is up, so a second lost
    // marble in that time neither moves the marker nor extends it.
    if (IsInvoking("RemoveLoose")) return;
    if (Image* marker = _looseImage.Get()) {
        Tween::Scale(marker->GetTransform(), 1.0f, 0.5f);
        if (RectTransform* rect = marker->Rect()) {
            const glm::vec2 p = ScreenPointOf(worldPostion);
            rect->SetAnchoredPosition(ScreenOffsetFromCentre(*rect, p - HalfScreen()));
        }
    }
    Invoke("RemoveLoose", _duration, [this] { RemoveLoose(); });
}

void KVGameView::OnLose() {
    _onLoose = true;
    if (Image* marker = _looseImage.Get()) Tween::Scale(marker->GetTransform(), 1.0f, 0.5f);
    Invoke("RemoveLoose", _duration, [this] { RemoveLoose(); });
}

void KVGameView::RemoveLoose() {
    if (Image* marker = _looseImage.Get()) Tween::Scale(marker->GetTransform(), 0.0f, 0.2f);
    // The marker has shrunk after 0.2 s but the loss flag clears only after 0.6 s, so launches
    // stay blocked for 0.4 s more.
    Invoke("Reset", 0.6f, [this] { Reset(); });
}

void KVGameView::Reset() {
    _onLoose = false;
}

void KVGameView::Show(bool isInstant) {
    auto* worlds = dynamic_cast<IWorldUnlock*>(_worldUnlock.Get());
    GameManager* gm = GameManager::Instance();
    const int level = gm ? gm->CurrentLevel() : 0;
    const int w = worlds ? worlds->GetWorldToUnlock(-1) : -1;
    const int perWorld = worlds ? worlds->LevelPerWorld() : 0;
    // The perWorld test must precede the modulo, which would divide by zero without a world
    // component. With 10 levels per world, levels 10 and 20 qualify; level 0 would pass the modulo
    // too and is excluded by its own test.
    const bool presentation = w >= 0 && level != 0 && GetEngine().Prefs().GetInt("worldsSetup", 0) != 0 &&
                              perWorld > 0 && level % perWorld == 0;
    if (presentation) {
        Ref<KVGameView> self(this);
        const bool started = worlds->Init(w - 1, [self] {
            if (self) self->OnWorldUnlocked();
        });
        if (started) {
            // The display stays transparent and the board intro unstarted until the callback runs
            // OnWorldUnlocked. If Init reports that it did not start, control falls through to the
            // ordinary path, so the board still gets its intro.
            if (UIGroup* group = _standardGroup.Get()) group->SetAlpha(0);
            GameView::Show(isInstant);
            return;
        }
    }
    if (UIGroup* group = _standardGroup.Get()) group->SetAlpha(1);
    StartBoardIntro();
    GameView::Show(isInstant);
}

void KVGameView::OnWorldUnlocked() {
    if (UIGroup* group = _standardGroup.Get()) {
        Tween::To<float>(
            group, [group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); }, 1.0f, 0.5f)
            .SetUnscaled();
    }
    // Starts together with the fade, not after it, and also runs when no group is set.
    StartBoardIntro();
}

void KVGameView::OnRetry() {
    Reload(false);
}

void KVGameView::Reload(bool status) {
    if (GameManager* gm = GameManager::Instance()) gm->ReloadScene(false);
}

}  // namespace mw
