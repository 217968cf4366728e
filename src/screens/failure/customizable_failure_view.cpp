/*
 * Stages the failure screen on its first Show: the optional header, score and reward groups come
 * in one after another, while routines wobble the emoji and count up the score and coins.
 * showTweens is handed to the group sequence, and CompleteShowTweens uses it to finish the
 * entrance at once. _rewardBase is shared by the reward routine, OnContinueButton and OnDestroyed:
 * a value of 0 or more means coins are still being counted into the store. Init must have cached
 * the game manager before Show reads the level.
 */
#include "screens/failure/customizable_failure_view.h"

#include <cmath>
#include <string>

#include "framework/game_manager/game_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/services.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_group.h"
#include "screens/rewards/coins_translate_anim.h"
#include "screens/rewards/group_sequence.h"
#include "screens/rewards/ui_motion.h"

namespace mw::BaseTemplate {

namespace {
// Wraps a level into a list index, negative levels included: level 7 of 5 gives 2, and level -1
// gives (-1 + 5) % 5 = 4. The count must not be 0, so callers test for an empty list first.
size_t Pick(int level, size_t count) {
    const int n = static_cast<int>(count);
    return static_cast<size_t>(((level % n) + n) % n);
}
}  // namespace

void CustomizableFailureView::Describe(TypeBuilder<CustomizableFailureView>& t) {
    using V = CustomizableFailureView;
    t.Field("_levelLabel", &V::_levelLabel);
    t.Field("_levelCompletedPrefix", &V::_levelCompletedPrefix);
    t.Field("_levelCompletedSufix", &V::_levelCompletedSufix);
    t.Field("_showHeaderGroup", &V::_showHeaderGroup);
    t.Field("_HeaderGroup", &V::_HeaderGroup);
    t.Field("_headerGroupDelayBefore", &V::_headerGroupDelayBefore).Min(0);
    t.Field("_headerGroupApparitionDuration", &V::_headerGroupApparitionDuration).Min(0);
    t.Field("_failMessageImage", &V::_failMessageImage);
    t.Field("_failWords", &V::_failWords);
    t.Field("_emojiImage", &V::_emojiImage);
    t.Field("_emojis", &V::_emojis);
    t.Field("_continueButtonGroup", &V::_continueButtonGroup);
    t.Field("_continueGroupApparitionDuration", &V::_continueGroupApparitionDuration).Min(0);
    t.Field("_skipAnimationsCollider", &V::_skipAnimationsCollider);
    t.Field("_showScoreGroup", &V::_showScoreGroup);
    t.Field("_scoreGroup", &V::_scoreGroup);
    t.Field("_scoreGroupDelayBefore", &V::_scoreGroupDelayBefore).Min(0);
    t.Field("_scoreGroupApparitionDuration", &V::_scoreGroupApparitionDuration).Min(0);
    t.Field("_scoreTexts", &V::_scoreTexts);
    t.Field("_bestScoreText", &V::_bestScoreText);
    t.Field("_bestScoreStamp", &V::_bestScoreStamp);
    t.Field("_showRewardGroup", &V::_showRewardGroup);
    t.Field("_RewardGroup", &V::_RewardGroup);
    t.Field("_RewardGroupDelayBefore", &V::_RewardGroupDelayBefore).Min(0);
    t.Field("_RewardGroupApparitionDuration", &V::_RewardGroupApparitionDuration).Min(0);
    t.Field("_rewardText", &V::_rewardText);
    t.Field("_coinsTranslateAnim", &V::_coinsTranslateAnim);
    t.Field("_showRVGroup", &V::_showRVGroup);
    t.Field("_RVGroup", &V::_RVGroup);
    t.Field("_RVGroupApparitionDuration", &V::_RVGroupApparitionDuration).Min(0);
    t.Field("_delayedRVGroup", &V::_delayedRVGroup);
    t.Field("_delayedRV_Delay", &V::_delayedRV_Delay).Min(0);
}

// Show reads these flags on its first run only, so call this before it. The header flag is also
// read by OnContinueButton.
void CustomizableFailureView::ChangeShowVariables(bool header, bool score, bool reward, bool rv) {
    _showHeaderGroup = header;
    _showScoreGroup = score;
    _showRewardGroup = reward;
    _showRVGroup = rv;
}

void CustomizableFailureView::Show(bool isInstant) {
    // Later calls skip the staging, so the groups are not hidden again and the reward is not
    // counted twice; the base still handles the fade and the timed continue.
    if (_shown) {
        FailureView::Show(isInstant);
        return;
    }
    _shown = true;
    Engine& engine = GetEngine();
    showTweens.clear();
    // The groups are hidden before the sequence brings back the wanted ones, so one whose flag is
    // off does not linger from the scene's layout.
    GroupSequence::HideAll(
        {&_continueButtonGroup, &_HeaderGroup, &_scoreGroup, &_RewardGroup, &_RVGroup, &_delayedRVGroup});

    GameManager* gm = m_GameManager.Get();
    const int level = gm ? gm->CurrentLevel() : 0;
    engine.GetModule<Services>().Haptics().Play(HapticKind::Success);

    GroupSequence sequence(showTweens);
    if (sequence.Next(_showHeaderGroup, _HeaderGroup, _headerGroupDelayBefore,
                      _headerGroupApparitionDuration)) {
        // Read after Next, so the header's content is timed by the delay the sequence holds once
        // this group is in it; the score and reward routines get theirs the same way.
        const float d = sequence.Delay();
        if (Label* word = _failMessageImage.Get()) {
            if (!_failWords.empty()) word->SetText(_failWords[Pick(level, _failWords.size())]);
            PopScale(word->Owner(), d, 1.2f, 1.0f, 0.3f, 0.01f);
        }
        if (!_emojis.empty()) {
            // Words and emojis wrap by their own counts: level 7 with 4 words and 5 emojis takes
            // word 3 and emoji 2. Only the picked emoji stays active.
            _emojiIndex = static_cast<int>(Pick(level, _emojis.size()));
            for (size_t i = 0; i < _emojis.size(); ++i)
                SetActiveIf(_emojis[i].Get(), static_cast<int>(i) == _emojiIndex);
        }
        StartRoutine(Wobble(d));
    }
    if (sequence.Next(_showScoreGroup, _scoreGroup, _scoreGroupDelayBefore, _scoreGroupApparitionDuration))
        StartRoutine(ScoreRoutine(sequence.Delay()));
    if (sequence.Next(_showRewardGroup, _RewardGroup, _RewardGroupDelayBefore,
                      _RewardGroupApparitionDuration))
        StartRoutine(RewardRoutine(sequence.Delay()));

    // The video offer and the continue control come at once on this screen, not after the groups.
    sequence.RaiseSkip(_skipAnimationsCollider);
    // With the video offer on, _delayedRVGroup fades in _delayedRV_Delay after the sequence's
    // delay, and the continue group is not raised here. Without it, the continue group closes the
    // sequence.
    if (_showRVGroup) {
        SetActiveIf(ObjectOf(_RVGroup), true);
        sequence.Close(_RVGroup, 0, _RVGroupApparitionDuration);
        if (UIGroup* g = _delayedRVGroup.Get())
            FadeGroup(*g, 1, _RVGroupApparitionDuration, sequence.Delay() + _delayedRV_Delay);
    } else {
        // If Close returns false for the continue group, the skip control raised above is dropped
        // again.
        if (!sequence.Close(_continueButtonGroup, 0, _continueGroupApparitionDuration)) sequence.DropSkip();
        SetActiveIf(ObjectOf(_RVGroup), false);
    }

    FailureView::Show(isInstant);
    if (Label* title = _levelLabel.Get())
        title->SetText(_levelCompletedPrefix + std::to_string(level + 1) + _levelCompletedSufix);
    engine.GetModule<Audio>().Play("loss");
}

// Loops until the emoji is gone. The delay is part of every round, so one lasts delay + 5 * 0.2 +
// 1 s: with a delay of 0.5, 2.5 s. The last turn is 0, which leaves the emoji upright for the
// pause.
Routine CustomizableFailureView::Wobble(float delay) {
    static constexpr float kTurns[] = {10, -10, 7, -7, 0};
    for (;;) {
        co_await Wait(delay);
        SceneObject* emoji = _emojiImage.Get();
        if (!emoji) co_return;
        Transform& t = emoji->GetTransform();
        for (float z : kTurns) {
            Tween::LocalRotate(t, glm::vec3(0, 0, z), 0.2f).SetEase(Ease::InOutSine);
            co_await Wait(0.2f);
        }
        co_await Wait(1.0f);
    }
}

// The best score is written and the stamp hidden before the wait, so both are in place when the
// group appears.
Routine CustomizableFailureView::ScoreRoutine(float delay) {
    PreferenceStore& prefs = GetEngine().Prefs();
    if (Label* l = _bestScoreText.Get())
        l->SetText("BEST SCORE: " + std::to_string(prefs.GetInt("Highscore", 0)));
    SetActiveIf(_bestScoreStamp.Get(), false);
    co_await Wait(delay);
    GameManager* gm = m_GameManager.Get();
    const int score = gm ? gm->Score() : 0;
    auto showAll = [this](int v) {
        for (const Ref<Label>& l : _scoreTexts)
            if (Label* label = l.Get()) label->SetText(std::to_string(v));
    };
    // Counts up in about a second of 0.05 s steps, rounding down: a score of 130 shows 32 at t =
    // 0.25. The loop stops short of t = 1, so the exact score is written after it.
    for (float t = 0; t < 1.0f; t += 0.05f) {
        showAll(static_cast<int>(std::floor(t * static_cast<float>(score))));
        co_await Wait(0.05f);
    }
    showAll(score);
    co_await Wait(0.3f);
    // Read again after the count, from a value this class does not write: the stamp shows when the
    // stored best equals this run's score, a tie included.
    if (prefs.GetInt("Highscore", 0) == score) {
        if (SceneObject* stamp = _bestScoreStamp.Get()) {
            stamp->SetActive(true);
            PopScale(*stamp, 0, 1.3f, 0.95f, 0.4f, 0.5f);
        }
    }
}

// Counts twice over about 0.9 s each: first the reward on the label, then, half a second after the
// coin animation starts, the same amount into the stored currency.
Routine CustomizableFailureView::RewardRoutine(float delay) {
    co_await Wait(delay);
    GameManager* gm = m_GameManager.Get();
    const int reward = gm ? gm->Reward() : 0;
    // Leaves before _rewardBase is set, so OnDestroyed has nothing to store.
    if (reward == 0) co_return;
    PreferenceStore& prefs = GetEngine().Prefs();
    // Taken before the label count, so from here on leaving the screen still pays the whole
    // reward.
    _rewardBase = prefs.GetInt("Currency", 0);
    _rewardTotal = reward;
    for (float t = 0; t < 0.9f; t += 0.05f) {
        _shownReward = static_cast<int>(std::floor(t / 0.9f * static_cast<float>(reward)));
        if (Label* l = _rewardText.Get()) l->SetText(std::to_string(_shownReward));
        co_await Wait(0.05f);
    }
    _shownReward = reward;
    if (Label* l = _rewardText.Get()) l->SetText(std::to_string(reward));
    if (CoinsTranslateAnim* anim = _coinsTranslateAnim.Get()) anim->PlayAnim(reward);
    co_await Wait(0.5f);
    for (float t = 0; t < 0.9f; t += 0.05f) {
        // Writes base plus the part reached, not an increment: with 100 stored and a reward of 50,
        // t = 0.3 stores 100 + 16 = 116, and the line after the loop stores 150.
        prefs.SetInt("Currency",
                     _rewardBase + static_cast<int>(std::floor(t / 0.9f * static_cast<float>(reward))));
        co_await Wait(0.05f);
    }
    prefs.SetInt("Currency", _rewardBase + reward);
    // A negative mark is needed because 0 is a valid base, that of a player with no coins.
    _rewardBase = -1;
}

// Stores base plus the full reward whatever the count had reached: 100 and 50 give 150 even if the
// store stood at 116.
void CustomizableFailureView::OnDestroyed() {
    // Leaving while the coins count into the store still stores all of them.
    if (_rewardBase >= 0) GetEngine().Prefs().SetInt("Currency", _rewardBase + _rewardTotal);
    _rewardBase = -1;
    FailureView::OnDestroyed();
}

void CustomizableFailureView::CompleteShowTweens() {
    SetActiveIf(_skipAnimationsCollider.Get(), false);
    // The handles are moved to a local list first, so a completion that touches showTweens cannot
    // disturb the loop. Only these tweens are finished; the score, reward and wobble routines keep
    // their own pace.
    std::vector<TweenHandle> tweens = std::move(showTweens);
    showTweens.clear();
    for (TweenHandle& t : tweens) t.Complete();
}

void CustomizableFailureView::OnContinueButton() {
    UIGroup* header = _HeaderGroup.Get();
    // A continue counts only once the header group is almost fully visible, above 0.9 alpha;
    // before that it returns with nothing stored or reloaded. A timed continue passes the same
    // test.
    if (!_showHeaderGroup || !header || header->Alpha() <= 0.9f) return;
    if (_rewardBase >= 0) {
        GetEngine().Prefs().SetInt("Currency", _rewardBase + _rewardTotal);
        _rewardBase = -1;
    }
    FailureView::OnContinueButton();
}

}  // namespace mw::BaseTemplate
