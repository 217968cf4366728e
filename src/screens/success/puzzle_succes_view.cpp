/*
 * Shows a plain end screen whose title, praise word and emoji follow from the level number. Show
 * starts everything at once, and timers then carry it on: the panel's fade, the optional particles
 * and the haptic pulses. OnContinueButton reads the panel's alpha, so the fade begun in Show also
 * decides when the screen can be left.
 */
#include "screens/success/puzzle_succes_view.h"

#include <string>

#include "framework/game_manager/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/scene_object.h"
#include "platform/services/services.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_group.h"
#include "screens/rewards/ui_motion.h"

namespace mw::BaseTemplate {

namespace {
// Wraps the level into 0 to count - 1, also for negative levels, where % alone gives a negative
// result: -1 with 2 entries gives -1, then 1. The count must not be 0, so callers check for an
// empty list first.
size_t PickFor(int level, size_t count) {
    const int n = static_cast<int>(count);
    return static_cast<size_t>(((level % n) + n) % n);
}
}  // namespace

void PuzzleSuccesView::Describe(TypeBuilder<PuzzleSuccesView>& t) {
    using V = PuzzleSuccesView;
    t.Field("_playParticles", &V::_playParticles);
    t.Field("_particlesDelay", &V::_particlesDelay).Min(0);
    t.Field("_winParticles", &V::_winParticles);
    t.Field("_levelCompletedLabel", &V::_levelCompletedLabel);
    t.Field("_niceWordLabel", &V::_niceWordLabel);
    t.Field("_niceWords", &V::_niceWords);
    t.Field("_levelCompletedPrefix", &V::_levelCompletedPrefix);
    t.Field("_levelCompletedSufix", &V::_levelCompletedSufix);
    t.Field("_delayedCanvas", &V::_delayedCanvas);
    t.Field("_delayBeforeUIs", &V::_delayBeforeUIs).Min(0);
    t.Field("_delayApparitionDuration", &V::_delayApparitionDuration).Min(0);
    t.Field("_emojis", &V::_emojis);
    t.Field("_hapticCount", &V::_hapticCount);
}

void PuzzleSuccesView::Show(bool isInstant) {
    Engine& engine = GetEngine();
    engine.GetModule<Services>().Haptics().Play(HapticKind::Success);
    if (UIGroup* g = _delayedCanvas.Get()) {
        // The alpha must drop to 0 before the delayed fade, or the panel would stand visible
        // during the pause.
        g->SetAlpha(0);
        FadeGroup(*g, 1, _delayApparitionDuration, _delayBeforeUIs);
    }
    SuccessView::Show(isInstant);

    if (_playParticles) Invoke("PlayParticles", _particlesDelay, [this] { PlayParticles(); });

    GameManager* gm = m_GameManager.Get();
    const int level = gm ? gm->CurrentLevel() : 0;
    if (Label* title = _levelCompletedLabel.Get())
        title->SetText(_levelCompletedPrefix + std::to_string(level) + _levelCompletedSufix);
    if (Label* word = _niceWordLabel.Get(); word && !_niceWords.empty())
        word->SetText(_niceWords[PickFor(level, _niceWords.size())]);
    if (!_emojis.empty()) {
        const size_t shown = PickFor(level, _emojis.size());
        // Each emoji is switched on or off, so one left active in the scene cannot show beside the
        // chosen one.
        for (size_t i = 0; i < _emojis.size(); ++i)
            if (Image* emoji = _emojis[i].Get()) emoji->Owner().SetActive(i == shown);
    }

    // Starting from 0 gives each Show its full run of nine pulses, about 0.18 seconds at 0.02
    // apart.
    _hapticCount = 0;
    InvokeRepeating("Haptic", 0.02f, 0.02f, [this] { Haptic(); });
}

void PuzzleSuccesView::Haptic() {
    GetEngine().GetModule<Services>().Haptics().Play(HapticKind::LightImpact);
    // The timer repeats until it is cancelled, and the name must match the one given to
    // InvokeRepeating.
    if (++_hapticCount >= kHapticPulses) CancelInvoke("Haptic");
}

void PuzzleSuccesView::OnContinueButton() {
    const UIGroup* panel = _delayedCanvas.Get();
    // Without a panel there is nothing to wait for and the press goes straight through.
    if (panel && panel->Alpha() <= 0.9f) return;
    SuccessView::OnContinueButton();
}

void PuzzleSuccesView::PlayParticles() {
    RestartEffects(_winParticles);
}

}  // namespace mw::BaseTemplate
