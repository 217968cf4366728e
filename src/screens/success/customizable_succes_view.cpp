/*
 * Runs the level-end screen. Show lays the enabled groups out on a GroupSequence, while routines
 * stamp the stars or count up the score and the reward. Coins are stored through CreditReward,
 * where the _rewardCredited flag lets one payment through per screen; _pendingReward holds the sum
 * of a coin flight that has started but is not stored yet. A continue press opens the second panel
 * first when one is enabled, and a later press settles the reward and hands over to SuccessView.
 * The group switches shape the layout when they are set before the first Show.
 */
#include "screens/success/customizable_succes_view.h"

#include <cmath>
#include <string>

#include "framework/game_manager/game_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/services.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_group.h"
#include "screens/rewards/coins_translate_anim.h"
#include "screens/rewards/group_sequence.h"
#include "screens/rewards/ui_motion.h"
#include "screens/success/fortune_wheel.h"
#include "screens/success/second_panels.h"

namespace mw::BaseTemplate {

namespace {

void SetAlpha(const Ref<UIGroup>& g, float alpha) {
    if (UIGroup* group = g.Get()) group->SetAlpha(alpha);
}

void PlaySound(Engine& engine, std::string_view name, float volume = 1.0f) {
    engine.GetModule<Audio>().Play(name, volume);
}

}  // namespace

void CustomizableSuccesView::Describe(TypeBuilder<CustomizableSuccesView>& t) {
    using V = CustomizableSuccesView;
    t.Field("_playParticles", &V::_playParticles);
    t.Field("_particlesDelay", &V::_particlesDelay).Min(0);
    t.Field("_winParticles", &V::_winParticles);
    t.Field("_levelCompletedLabel", &V::_levelCompletedLabel);
    t.Field("_levelCompletedPrefix", &V::_levelCompletedPrefix);
    t.Field("_levelCompletedSufix", &V::_levelCompletedSufix);
    t.Field("_continueButtonGroup", &V::_continueButtonGroup);
    t.Field("_continueGroupDelayBefore", &V::_continueGroupDelayBefore).Min(0);
    t.Field("_continueGroupApparitionDuration", &V::_continueGroupApparitionDuration).Min(0);
    t.Field("_skipAnimationsCollider", &V::_skipAnimationsCollider);
    t.Field("_showSecondPanel", &V::_showSecondPanel);
    t.Field("_firstPanelGroup", &V::_firstPanelGroup);
    t.Field("_secondPanelGroup", &V::_secondPanelGroup);
    t.Field("_winScreenUnlock", &V::_winScreenUnlock);
    t.Field("_delayedRVGroup_panel2", &V::_delayedRVGroup_panel2);
    t.Field("_delayedRV_Delay_panel2", &V::_delayedRV_Delay_panel2).Min(0);
    t.Field("_haloObject", &V::_haloObject);
    t.Field("_showScoreGroup", &V::_showScoreGroup);
    t.Field("_scoreGroup", &V::_scoreGroup);
    t.Field("_scoreType", &V::_scoreType);
    t.Field("_scoreGroupDelayBefore", &V::_scoreGroupDelayBefore).Min(0);
    t.Field("_scoreGroupApparitionDuration", &V::_scoreGroupApparitionDuration).Min(0);
    t.Field("_scoreTextModule", &V::_scoreTextModule);
    t.Field("_scoreTexts", &V::_scoreTexts);
    t.Field("_bestScoreText", &V::_bestScoreText);
    t.Field("_bestScoreStamp", &V::_bestScoreStamp);
    t.Field("_scoreStarsModule", &V::_scoreStarsModule);
    t.Field("_stars", &V::_stars);
    t.Field("_showMessageGroup", &V::_showMessageGroup);
    t.Field("_triggerNiceWordsFromCode", &V::_triggerNiceWordsFromCode);
    t.Field("_messageGroup", &V::_messageGroup);
    t.Field("_messageGroupDelayBefore", &V::_messageGroupDelayBefore).Min(0);
    t.Field("_messageGroupApparitionDuration", &V::_messageGroupApparitionDuration).Min(0);
    t.Field("_niceMessageImage", &V::_niceMessageImage);
    t.Field("_niceMessageLabel", &V::_niceMessageLabel);
    t.Field("_victoryImage", &V::_victoryImage);
    t.Field("_niceWords", &V::_niceWords);
    t.Field("_showRewardGroup", &V::_showRewardGroup);
    t.Field("_showFortuneWheel", &V::_showFortuneWheel);
    t.Field("_RewardGroup", &V::_RewardGroup);
    t.Field("_RewardGroupDelayBefore", &V::_RewardGroupDelayBefore).Min(0);
    t.Field("_RewardGroupApparitionDuration", &V::_RewardGroupApparitionDuration).Min(0);
    t.Field("_rewardText", &V::_rewardText);
    t.Field("_regularRewardGroup", &V::_regularRewardGroup);
    t.Field("_fortuneWheel", &V::_fortuneWheel);
    t.Field("_coinsTranslateAnim", &V::_coinsTranslateAnim);
    t.Field("_regularCoinsTranslateAnim", &V::_regularCoinsTranslateAnim);
    t.Field("_rvCoinsTranslateAnim", &V::_rvCoinsTranslateAnim);
    t.Field("_showRVGroup", &V::_showRVGroup);
    t.Field("_RVGroup", &V::_RVGroup);
    t.Field("_RVGroupDelayBefore", &V::_RVGroupDelayBefore).Min(0);
    t.Field("_RVGroupApparitionDuration", &V::_RVGroupApparitionDuration).Min(0);
    t.Field("_delayedRVGroup", &V::_delayedRVGroup);
    t.Field("_delayedRV_Delay", &V::_delayedRV_Delay).Min(0);
    t.Field("_alternativeSecondWinScreen", &V::_alternativeSecondWinScreen);
    t.Field("_bonusLevelAtlernate", &V::_bonusLevelAtlernate);
    t.Field("_worldsAtlernate", &V::_worldsAtlernate);
}

void CustomizableSuccesView::OnCreate() {
    SuccessView::OnCreate();
    // A word shows only when Show or the game picks one.
    if (Label* word = _niceMessageLabel.Get()) word->SetText("");
    // Kept because Show may hide the badge by setting its alpha to 0; ShowNiceWords rebuilds the
    // colour from this copy.
    if (Image* badge = _niceMessageImage.Get()) _badgeColor = badge->GetColor();
}

// The word follows from the level number, so calling this twice on one level gives the same word.
// Without a game manager the level counts as 0 and the first word is used.
void CustomizableSuccesView::ShowNiceWords() {
    if (_niceWords.empty()) return;
    GameManager* gm = m_GameManager.Get() ? m_GameManager.Get() : GameManager::Instance();
    const int level = gm ? gm->CurrentLevel() : 0;
    const size_t n = _niceWords.size();
    // Adding n before the second modulo keeps the index in range for a negative level. With 5
    // words, level 12 gives 2 + 5 = 7, then 7 % 5 = 2, the third word; level -1 gives -1 + 5 = 4,
    // the last.
    const std::string& word =
        _niceWords[static_cast<size_t>((level % static_cast<int>(n) + static_cast<int>(n))) % n];
    if (Label* label = _niceMessageLabel.Get()) label->SetText(word);
    // The badge comes back in its authored colour, fully opaque.
    if (Image* image = _niceMessageImage.Get())
        image->SetColor({_badgeColor.r, _badgeColor.g, _badgeColor.b, 1});
}

// A value other than BonusLevel picks the worlds screen. An unset reference passes null on, which
// makes the other overload search the children.
void CustomizableSuccesView::UseAlternativeSecondScreen(SecondScreen screen) {
    UseAlternativeSecondScreen(screen == SecondScreen::BonusLevel ? _bonusLevelAtlernate.Get()
                                                                  : _worldsAtlernate.Get());
}

void CustomizableSuccesView::SetIndex(int index) {
    for (Component* c : Owner().GetComponentsInChildren<Component>(true)) {
        // The view is an IBonusLevelImage itself, so without this check it would call itself
        // without end when the search returns it.
        if (c == this) continue;
        if (auto* image = dynamic_cast<IBonusLevelImage*>(c)) image->SetIndex(index);
    }
}

void CustomizableSuccesView::UseAlternativeSecondScreen(Component* alternate) {
    // Switched on even if no alternative is found below; the first Show switches it off again when
    // there is no unlock object to offer either.
    _showSecondPanel = true;
    if (alternate && dynamic_cast<IAlternativeSecondWinScreen*>(alternate)) {
        _alternativeSecondWinScreen = alternate;
        return;
    }
    // Cleared before the search so that an earlier choice does not survive when nothing is found.
    // A component that lacks the interface also ends up here, as if null had been passed.
    _alternativeSecondWinScreen = nullptr;
    for (Component* c : Owner().GetComponentsInChildren<Component>(true)) {
        if (dynamic_cast<IAlternativeSecondWinScreen*>(c)) {
            _alternativeSecondWinScreen = c;
            break;
        }
    }
    if (!_alternativeSecondWinScreen)
        Log::Warning(
            "CustomizableSuccesView : no alternative second screen under the screen; the second panel is "
            "used");
}

// Only stores the switches. Show builds the sequence from them, so a call after the first Show
// does not rearrange groups that are already laid out.
void CustomizableSuccesView::ChangeShowVariables(bool message, bool score, bool reward, bool rv,
                                                 ScoreType scoreT) {
    _showMessageGroup = message;
    _showScoreGroup = score;
    _showRewardGroup = reward;
    _showRVGroup = rv;
    _scoreType = scoreT;
}

void CustomizableSuccesView::Show(bool isInstant) {
    // A repeated Show goes to the base class alone; running the rest again would hide the groups
    // and start second count-ups beside the first.
    if (_shown) {
        SuccessView::Show(isInstant);
        return;
    }
    _shown = true;
    Engine& engine = GetEngine();
    showTweens.clear();
    GroupSequence::HideAll(
        {&_continueButtonGroup, &_messageGroup, &_scoreGroup, &_RewardGroup, &_RVGroup, &_delayedRVGroup});

    auto* unlock = dynamic_cast<IWinScreenUnlock*>(_winScreenUnlock.Get());
    // A second panel needs something to offer: an alternative screen, or an unlock whose next
    // object index is not -1. Otherwise the first continue press would open an empty panel.
    if (!_alternativeSecondWinScreen && (!unlock || unlock->GetNextObjectIndex() == -1))
        _showSecondPanel = false;

    GameManager* gm = m_GameManager.Get();
    const int level = gm ? gm->CurrentLevel() : 0;
    engine.GetModule<Services>().Haptics().Play(HapticKind::Success);

    // The order of the Next calls is the order of appearance: score, message, reward. Delay() is
    // read right after a Next so that the pop or count-up is timed to the group just placed.
    GroupSequence sequence(showTweens);
    sequence.Next(_showScoreGroup, _scoreGroup, _scoreGroupDelayBefore, _scoreGroupApparitionDuration);
    if (sequence.Next(_showMessageGroup, _messageGroup, _messageGroupDelayBefore,
                      _messageGroupApparitionDuration)) {
        if (Image* word = _niceMessageImage.Get())
            PopScale(word->Owner(), sequence.Delay(), 1.2f, 0.95f, 0.3f, 0.15f);
        if (SceneObject* victory = _victoryImage.Get()) victory->SetActive(!_showScoreGroup);
    }

    const bool wheel = _showRewardGroup && _showFortuneWheel;
    if (sequence.Next(_showRewardGroup, _RewardGroup, _RewardGroupDelayBefore,
                      _RewardGroupApparitionDuration)) {
        RV_FortuneWheel* fortune = _fortuneWheel.Get();
        // The wheel pays through GetFortuneWheelButtonsReward, so the count-up, which credits the
        // plain reward by itself, must not start beside it.
        if (_showFortuneWheel && fortune) {
            fortune->Owner().SetActive(true);
            SetActiveIf(_regularRewardGroup.Get(), false);
            fortune->Init();
        } else {
            // Also reached when the wheel is switched on but its reference is unset; the level
            // reward is then counted up and paid as usual.
            if (fortune) fortune->Owner().SetActive(false);
            SetActiveIf(_regularRewardGroup.Get(), true);
            StartRoutine(PlayRewardAnimationWithDelay(sequence.Delay()));
        }
    }

    // Read once, before the closing group is placed, so that both video fades share one base. With
    // d = 3 and the default delays of 2 and 0.5, the video group starts at 5 s and the delayed one
    // at 5.5 s.
    const float d = sequence.Delay();
    sequence.RaiseSkip(_skipAnimationsCollider);
    if (_showRVGroup) {
        SetActiveIf(ObjectOf(_RVGroup), true);
        sequence.Close(_RVGroup, d + _RVGroupDelayBefore, _RVGroupApparitionDuration);
        // This fade is not recorded in showTweens, so the skip control does not shorten the wait
        // for the delayed group.
        if (UIGroup* g = _delayedRVGroup.Get())
            FadeGroup(*g, 1, _RVGroupApparitionDuration, d + _RVGroupDelayBefore + _delayedRV_Delay);
    } else {
        // A wheel claim continues by itself after paying, so the continue button stays off. No
        // closing group is placed in this case, and the full-screen skip control is taken down at
        // once.
        if (wheel && _fortuneWheel) {
            SetActiveIf(ObjectOf(_continueButtonGroup), false);
            sequence.DropSkip();
        } else {
            SetActiveIf(ObjectOf(_continueButtonGroup), true);
            if (!sequence.Close(_continueButtonGroup, d + _continueGroupDelayBefore,
                                _continueGroupApparitionDuration))
                sequence.DropSkip();
        }
        SetActiveIf(ObjectOf(_RVGroup), false);
    }

    // Both score routines wait for the score group's own delay and no more, because that group
    // comes first in the sequence.
    if (_scoreType == ScoreType::Stars) {
        SetActiveIf(_scoreTextModule.Get(), false);
        SetActiveIf(_scoreStarsModule.Get(), true);
        StartRoutine(StarsRoutine(_scoreGroupDelayBefore));
    } else {
        SetActiveIf(_scoreTextModule.Get(), true);
        SetActiveIf(_scoreStarsModule.Get(), false);
        StartRoutine(TextScoreRoutine(_scoreGroupDelayBefore));
    }

    SuccessView::Show(isInstant);

    if (_playParticles) Invoke("PlayParticles", _particlesDelay, [this] { PlayParticles(); });

    if (Label* title = _levelCompletedLabel.Get()) {
        // A bonus level is titled without a number. Otherwise level 12 with the default prefix and
        // suffix reads "LEVEL 12 COMPLETED".
        if (gm && gm->IsBonusLevel()) {
            title->SetText("BONUS LEVEL COMPLETED");
        } else {
            title->SetText(_levelCompletedPrefix + std::to_string(level) + _levelCompletedSufix);
        }
    }

    Label* word = _niceMessageLabel.Get();
    // An empty label means the game has not picked a word yet, so the bare badge is made
    // transparent until ShowNiceWords is called. In the other cases the word is picked here.
    if (_triggerNiceWordsFromCode && word && word->Text().empty()) {
        if (Image* image = _niceMessageImage.Get())
            image->SetColor({_badgeColor.r, _badgeColor.g, _badgeColor.b, 0});
    } else {
        ShowNiceWords();
    }

    PlaceHalo();
    SetActiveIf(ObjectOf(_firstPanelGroup), true);
    SetActiveIf(ObjectOf(_secondPanelGroup), false);
    engine.GetModule<Services>().Haptics().Play(HapticKind::Success);
    PlaySound(engine, "win");
}

// Centres the halo on the first enabled group, tested in the same order as the sequence. With no
// group enabled, or no rectangle to aim at, the halo is switched off.
void CustomizableSuccesView::PlaceHalo() {
    SceneObject* halo = _haloObject.Get();
    if (!halo) return;
    const Ref<UIGroup>* first = _showScoreGroup     ? &_scoreGroup
                                : _showMessageGroup ? &_messageGroup
                                : _showRewardGroup  ? &_RewardGroup
                                                    : nullptr;
    auto* haloRect = halo->GetComponent<RectTransform>();
    UIGroup* group = first ? first->Get() : nullptr;
    auto* target = group ? group->Owner().GetComponent<RectTransform>() : nullptr;
    if (!haloRect || !target) {
        halo->SetActive(false);
        return;
    }
    halo->SetActive(true);
    // The offset is added to the present position: a halo at (0, 100) with an offset of (0, -250)
    // ends at (0, -150).
    haloRect->SetAnchoredPosition(haloRect->AnchoredPosition() + CentreOffsetIn(*haloRect, *target));
    Transform& t = halo->GetTransform();
    // The spin below loops without end, so an earlier one has to be stopped or the two would turn
    // the halo together.
    Tween::Kill(&t);
    // One full turn takes 14 seconds; linear easing keeps the speed even where one loop meets the
    // next.
    Tween::LocalRotate(t, glm::vec3(0, 0, -360), 14).SetRelative().SetEase(Ease::Linear).SetLoops(-1);
}

void CustomizableSuccesView::PlayParticles() {
    RestartEffects(_winParticles);
}

// Counts earned stars, not stars already seen: StarsRoutine activates the earned ones at scale 0
// before they stamp in.
int CustomizableSuccesView::StarsShown() const {
    int n = 0;
    for (const Ref<SceneObject>& s : _stars)
        if (const SceneObject* star = s.Get(); star && star->ActiveSelf()) ++n;
    return n;
}

Routine CustomizableSuccesView::StarsRoutine(float delay) {
    GameManager* gm = m_GameManager.Get();
    const int score = gm ? gm->Score() : 0;
    for (size_t i = 0; i < _stars.size(); ++i) {
        SceneObject* star = _stars[i].Get();
        if (!star) continue;
        // The score is read as a number of stars. A score of 2 with three stars passes 2 >= 1 and
        // 2 >= 2 but fails 2 >= 3, so the third stays off.
        star->SetActive(score >= static_cast<int>(i) + 1);
        if (star->ActiveSelf()) star->GetTransform().SetLocalScale(glm::vec3(0));
    }
    co_await Wait(delay);
    // Each earned star stamps in with an overshoot and its own chime.
    for (size_t i = 0; i < _stars.size(); ++i) {
        SceneObject* star = _stars[i].Get();
        if (!star || !star->ActiveSelf()) continue;
        // With the first star earned, three stars land about 0.35, 0.65 and 0.95 s after the
        // delay.
        co_await Wait(i == 0 ? 0.35f : 0.3f);
        // The object may have been destroyed during the wait, so the pointer is fetched again
        // before use.
        if (!(star = _stars[i].Get())) continue;
        star->GetTransform().SetLocalScale(glm::vec3(1));
        PopScale(*star, 0, 1.45f, 0.9f, 0.22f, 0.14f);
        // Each further star chimes louder: volume 0.8, 0.9, then 1.0.
        PlaySound(GetEngine(), "star", 0.8f + 0.1f * static_cast<float>(i));
        GetEngine().GetModule<Services>().Haptics().Play(HapticKind::LightImpact);
    }
}

Routine CustomizableSuccesView::TextScoreRoutine(float delay) {
    GameManager* gm = m_GameManager.Get();
    PreferenceStore& prefs = GetEngine().Prefs();
    const int best = prefs.GetInt("Highscore", 0);
    if (Label* l = _bestScoreText.Get()) l->SetText("BEST SCORE: " + std::to_string(best));
    SetActiveIf(_bestScoreStamp.Get(), false);
    co_await Wait(delay);
    const int score = gm ? gm->Score() : 0;
    auto showAll = [this](int value) {
        for (const Ref<Label>& l : _scoreTexts)
            if (Label* label = l.Get()) label->SetText(std::to_string(value));
    };
    for (float t = 0; t < 1.2f; t += 0.05f) {
        // Rounded down on the way up: with a score of 10, t near 0.3 gives 2.5 and shows 2. The
        // loop ends short of the full value, so the exact score is written after it.
        showAll(static_cast<int>(std::floor(t / 1.2f * static_cast<float>(score))));
        co_await Wait(0.05f);
    }
    showAll(score);
    co_await Wait(0.3f);
    // This routine does not write the record, so the stamp relies on the stored best having been
    // raised to this score before the count ends. Equalling an older record earns the stamp too.
    if (prefs.GetInt("Highscore", 0) == score) {
        if (SceneObject* stamp = _bestScoreStamp.Get()) {
            stamp->SetActive(true);
            PopScale(*stamp, 0, 1.3f, 0.95f, 0.4f, 0.5f);
            // Matches the 0.4 and 0.5 s given to the pop, so the endless pulse below takes the
            // settled scale as its base.
            co_await Wait(0.9f);
            if ((stamp = _bestScoreStamp.Get()))
                Tween::Scale(stamp->GetTransform(), stamp->GetTransform().LocalScale() * 0.95f, 0.7f)
                    .SetLoops(-1, LoopType::Yoyo);
        }
    }
}

// Counts the level reward up over about 0.9 s, then flies the coins and stores them half a second
// later, with no press needed.
Routine CustomizableSuccesView::PlayRewardAnimationWithDelay(float delay) {
    co_await Wait(delay);
    GameManager* gm = m_GameManager.Get();
    const int reward = gm ? gm->Reward() : 0;
    Engine& engine = GetEngine();
    int lastShown = -1;
    for (float t = 0; t < 0.9f; t += 0.05f) {
        _shownReward = static_cast<int>(std::floor(t / 0.9f * static_cast<float>(reward)));
        if (Label* l = _rewardText.Get()) l->SetText(std::to_string(_shownReward));
        // t * 20 turns the 0.05 s steps into a step number, so the coin ticks on roughly every
        // third step, and only if the shown number has changed. A reward of 0 stays silent.
        if (_shownReward != lastShown && reward > 0 && static_cast<int>(t * 20) % 3 == 0)
            PlaySound(engine, "coin", 0.5f);
        lastShown = _shownReward;
        co_await Wait(0.05f);
    }
    _shownReward = reward;
    if (Label* l = _rewardText.Get()) l->SetText(std::to_string(reward));
    // The player may have continued during the count, which already stored the reward; flying
    // coins now would show a payment that does not happen.
    if (_rewardCredited) co_return;
    // Set before the flight starts, so that SettleReward or OnDestroyed can still pay the sum if
    // the screen is left before the wait below is over.
    _pendingReward = reward;
    if (CoinsTranslateAnim* anim = _coinsTranslateAnim.Get()) anim->PlayAnim(reward);
    PlaySound(engine, "coin");
    co_await Wait(0.5f);
    CreditReward(reward);
}

void CustomizableSuccesView::GetFortuneWheelButtonsReward(bool rv) {
    StartRoutine(PlayFortuneWheelCoinAnimation(rv));
}

Routine CustomizableSuccesView::PlayFortuneWheelCoinAnimation(bool rv) {
    GameManager* gm = m_GameManager.Get();
    RV_FortuneWheel* wheel = _fortuneWheel.Get();
    // A video claim without a wheel falls back to the plain level reward, and a claim without a
    // game manager counts as 0.
    const int amount = rv && wheel ? wheel->reward_multiplicated : (gm ? gm->Reward() : 0);
    if (!_rewardCredited) {
        // A video claim that lands while the regular claim is still flying wins: the larger sum.
        if (amount > _pendingReward) _pendingReward = amount;
        _shownReward = _pendingReward;
        if (CoinsTranslateAnim* anim = (rv ? _rvCoinsTranslateAnim : _regularCoinsTranslateAnim).Get())
            anim->PlayAnim(amount);
        PlaySound(GetEngine(), "coin");
    }
    co_await Wait(0.5f);
    // The sum is read again after the wait, since a second claim may have raised it. If 50 is
    // claimed and a video claim of 150 follows 0.3 s later, the first routine stores 150 and the
    // second stores nothing.
    CreditReward(_pendingReward >= 0 ? _pendingReward : amount);
    // Uses the normal continue path, so an enabled second panel still opens before the screen is
    // left.
    OnContinueButton();
}

bool CustomizableSuccesView::CreditReward(int amount) {
    if (_rewardCredited) return false;
    // Set ahead of the store, so a later call from another exit returns false without adding
    // coins. Clearing _pendingReward marks the flight as paid.
    _rewardCredited = true;
    _pendingReward = -1;
    // A reward of 0 counts as settled but writes nothing.
    if (amount == 0) return true;
    // Straight to the store: the game manager may already be gone when a scene load tears us down.
    PreferenceStore& prefs = GetEngine().Prefs();
    // The new total is built from the stored coins, and SetCurrency receives that total, not the
    // increase: 120 stored plus 50 gives 170.
    const int coins = prefs.GetInt("Currency", 0) + amount;
    if (GameManager* gm = GameManager::Instance()) {
        gm->SetCurrency(coins);
    } else {
        prefs.SetInt("Currency", coins);
    }
    Log::Info("CustomizableSuccesView : " + std::to_string(amount) + " coins stored");
    return true;
}

void CustomizableSuccesView::SettleReward() {
    if (!_shown || _rewardCredited) return;
    // A started claim comes first because it may be the wheel's larger sum. The test includes 0,
    // since -1 is the mark for no flight.
    if (_pendingReward >= 0) {
        CreditReward(_pendingReward);
    } else if (_showRewardGroup) {
        // No claim was made, so leaving pays the plain level reward, also when the wheel was on
        // offer. Without a game manager the amount is unknown and nothing is stored.
        GameManager* gm = m_GameManager.Get();
        if (gm) CreditReward(gm->Reward());
    }
}

// Pays only a flight that has started; a reward without one is left to SettleReward on the ways
// out of the screen.
void CustomizableSuccesView::OnDestroyed() {
    // A scene load during the flight still pays what was being flown in.
    if (_shown && !_rewardCredited && _pendingReward >= 0) CreditReward(_pendingReward);
    SuccessView::OnDestroyed();
}

void CustomizableSuccesView::CompleteShowTweens() {
    SetActiveIf(_skipAnimationsCollider.Get(), false);
    // The list is moved out before completing, so a second skip press finds nothing and a callback
    // that changes showTweens cannot upset the loop. Star stamps and count-ups are routines and
    // keep their own pace.
    std::vector<TweenHandle> tweens = std::move(showTweens);
    showTweens.clear();
    for (TweenHandle& t : tweens) t.Complete();
}

void CustomizableSuccesView::OnContinueButton() {
    // Runs before the checks below, so even a press that is then ignored stops the timed continue.
    CancelTimedContinue();
    const double now = Time::UnscaledNow();
    // Keeps a double press from opening the second panel and leaving it at once. After a press at
    // 10.00 s, one at 10.05 is dropped and one at 10.12 counts. The start value of -1e9 lets the
    // first press through.
    if (now - _lastContinueClick < 0.1) return;
    _lastContinueClick = now;
    // The reward is not settled at this point; it stays owed until the player leaves from the
    // second panel.
    if (_showSecondPanel && !secondPanelShown) {
        OpenSecondPanel();
        return;
    }
    UIGroup* message = _messageGroup.Get();
    // Presses are ignored until the message group has nearly faded in: alpha 0.5 blocks, 0.95
    // passes. A disabled or unset message group does not block.
    if (!_showMessageGroup || !message || message->Alpha() > 0.9f) {
        // Must come before the base call, which leaves the screen.
        SettleReward();
        SuccessView::OnContinueButton();
    }
}

void CustomizableSuccesView::OpenSecondPanel() {
    SetActiveIf(ObjectOf(_firstPanelGroup), false);
    secondPanelShown = true;
    SetAlpha(_secondPanelGroup, 0);
    // An alternative screen takes the place of the normal panel, which is switched off and stops
    // taking input so that it cannot catch presses meant for the alternative. The unlock is not
    // set up in this case.
    if (auto* alternate = dynamic_cast<IAlternativeSecondWinScreen*>(_alternativeSecondWinScreen.Get())) {
        SetActiveIf(ObjectOf(_secondPanelGroup), false);
        alternate->Show();
        if (UIGroup* g = _secondPanelGroup.Get()) {
            g->SetInteractable(false);
            g->SetBlocksInput(false);
        }
        return;
    }
    if (UIGroup* g = _secondPanelGroup.Get()) {
        g->Owner().SetActive(true);
        FadeGroup(*g, 1, 0.6f);
    }
    // Show does not hide this group, so it is made transparent here. Its fade waits 1.5 s by
    // default after the panel opens and borrows the duration of the first panel's video group.
    if (UIGroup* g = _delayedRVGroup_panel2.Get()) {
        g->SetAlpha(0);
        FadeGroup(*g, 1, _RVGroupApparitionDuration, _delayedRV_Delay_panel2);
    }
    if (auto* unlock = dynamic_cast<IWinScreenUnlock*>(_winScreenUnlock.Get())) unlock->Setup();
}

void CustomizableSuccesView::Haptic() {
    if (_hapticCount < 9) {
        GetEngine().GetModule<Services>().Haptics().Play(HapticKind::LightImpact);
        ++_hapticCount;
    } else {
        CancelInvoke("Haptic");
        _hapticCount = 0;
    }
}

}  // namespace mw::BaseTemplate
