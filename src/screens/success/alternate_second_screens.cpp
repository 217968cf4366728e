/*
 * Runs the offer that the success screen can show as its second panel: a rewarded video in
 * exchange for a bonus scene, a special level or a world unlock. Show prepares the content, binds
 * the buttons once and fades the offer in; a press on the play button requests the video, and its
 * result comes back through RVCallback. The two derived screens change the content, the placement
 * names and the reward but share the base's binding, fade and video request. _done blocks further
 * requests once a video has started, and a successful result makes the success screen move on or
 * opens a scene.
 */
#include "screens/success/alternate_second_screens.h"

#include <cmath>

#include "framework/game_manager/game_manager.h"
#include "framework/leveling/leveling_manager_base.h"
#include "framework/pipeline/level_pipeline.h"
#include "framework/roles/ad_roles.h"
#include "framework/roles/meta_panel_roles.h"
#include "framework/service_access.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/analytics.h"
#include "platform/time/random.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_group.h"
#include "screens/success/customizable_succes_view.h"

namespace mw {

using BaseTemplate::GameManager;

namespace {

constexpr const char* kNoSet = "NoSet";

IAnalytics& Analytics(Engine& engine) {
    return BaseTemplate::AnalyticsService(engine);
}

void AdEvent(Engine& engine, AdAction action, const char* placement) {
    Analytics(engine).AdEvent(action, AdType::RewardedVideo, kNoSet, placement);
}

// Gives nullptr when there is no success view or it is of another type, so callers test the result
// before use.
BaseTemplate::CustomizableSuccesView* SuccessScreen() {
    return dynamic_cast<BaseTemplate::CustomizableSuccesView*>(BaseTemplate::SuccessView::Instance());
}

// Without a game manager the level reads as 0.
int CurrentLevel() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->CurrentLevel() : 0;
}

}  // namespace

// Levels count from 1 after the offset is taken off. With step 5 and offset 0, level 11 gives (11
// - 1) / 5 = 2; as (11 + 4) % 5 is 0, once all scenes are played a count of 6 adds 3, giving 5. A
// step of 0 or less answers -1, which also keeps the division and the remainder from failing.
int BonusSceneIndexFor(int currentLevel, int bonusOffset, int step, int bonusCount, bool allPlayed) {
    if (step <= 0) return -1;
    const int l = currentLevel - bonusOffset;
    int index = (l - 1) / step;
    if ((l + 4) % step == 0 && allPlayed) index += bonusCount / 2;
    return index;
}

// ---- AlternativeSecondWinScreen ----

void AlternativeSecondWinScreen::Describe(TypeBuilder<AlternativeSecondWinScreen>& t) {
    t.Field("PlayRVButton", &AlternativeSecondWinScreen::PlayRVButton);
    t.Field("NoThanksButton", &AlternativeSecondWinScreen::NoThanksButton);
    t.Field("_done", &AlternativeSecondWinScreen::_done);
}

// The group starts transparent and takes no input, so the offer cannot be pressed before FadeIn
// turns both flags on.
void AlternativeSecondWinScreen::OnCreate() {
    _canvasGroup = Owner().GetComponent<UIGroup>();
    if (UIGroup* g = _canvasGroup.Get()) {
        g->SetInteractable(false);
        g->SetBlocksInput(false);
        g->SetAlpha(0);
    }
}

void AlternativeSecondWinScreen::FadeIn() {
    _shownOnce = true;
    Owner().SetActive(true);
    UIGroup* g = _canvasGroup.Get();
    if (!g) return;
    g->SetInteractable(true);
    g->SetBlocksInput(true);
    // The tweens here run unscaled, so the offer still appears if the game's time scale is 0.
    Tween::To<float>(
        g, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, 1.0f, _fadeDuration)
        .SetUnscaled();
    // The offer pops in under the fade, as the success screen's own groups do.
    Transform& t = Owner().GetTransform();
    const glm::vec3 rest = t.LocalScale();
    // The scale starts at 0.85 of its resting value and eases back to that value, so an authored
    // scale other than 1 is kept.
    t.SetLocalScale(rest * 0.85f);
    Tween::Scale(t, rest, 0.45f).SetEase(Ease::OutCubic).SetUnscaled();
    if (Button* b = PlayRVButton.Get()) {
        Transform& bt = b->GetTransform();
        // An earlier pulse is killed and the scale set back to 1 first; otherwise a second showing
        // would leave two looping tweens working on the same button.
        Tween::Kill(&bt);
        bt.SetLocalScale(glm::vec3(1));
        Tween::Scale(bt, glm::vec3(1.06f), 0.6f)
            .SetDelay(0.5f)
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo)
            .SetUnscaled();
    }
}

void AlternativeSecondWinScreen::Show() {
    // _bound keeps a repeated Show from subscribing again, which would run the callbacks twice for
    // one click.
    if (Button* b = PlayRVButton.Get(); b && !_bound) {
        _bound = true;
        Ref<AlternativeSecondWinScreen> self(this);
        b->OnClick.Subscribe([self] {
            if (self) self->PlayRVButtonCallback();
        });
        if (Button* no = NoThanksButton.Get())
            no->OnClick.Subscribe([self] {
                // Declining takes the same route as the success screen's own continue control,
                // while an earned reward leaves through ContinueFromSecondScreen or a scene load.
                if (auto* screen = self ? SuccessScreen() : nullptr) screen->OnContinueButton();
            });
    }
    FadeIn();
}

// False covers both a missing ads partner and a ShowRV that did not start. The callback tests its
// reference first, so a result that arrives after the screen is gone is dropped. Derived screens
// get their own result because RVCallback is called through the base type and dispatched to the
// override.
bool AlternativeSecondWinScreen::RequestVideo(const std::string& source) {
    IRewardedAds* ads = FindPartner<IRewardedAds>();
    Ref<AlternativeSecondWinScreen> self(this);
    const bool started = ads && ads->ShowRV(
                                    [self](bool success) {
                                        if (self) self->RVCallback(success);
                                    },
                                    source);
    if (!started) Log::Info("AlternativeSecondWinScreen : no video to show for " + source);
    return started;
}

void AlternativeSecondWinScreen::PlayRVButtonCallback() {
    if (_done) return;
    // The request is reported before the video is asked for, so the event counts presses,
    // including those for which no video was available.
    AdEvent(GetEngine(), AdAction::Request, "WinScreenBonusLevel");
    // _done is set only if the video started; with none to show, the player can press again.
    if (RequestVideo("WinScreenBonusLevel")) _done = true;
}

void AlternativeSecondWinScreen::RVCallback(bool succeed) {
    Engine& engine = GetEngine();
    if (!succeed) {
        AdEvent(engine, AdAction::FailedShow, "WinScreenBonusLevel");
        return;
    }
    PreferenceStore& prefs = engine.Prefs();
    auto* leveling = engine.FindAny<BaseTemplate::ILevelingManager>();
    AssetRef<BaseTemplate::LevelPipelineScriptable> pipeline =
        leveling ? leveling->GetLevelPipeline() : nullptr;
    // Without a leveling manager or a pipeline the index is -1. That, like an index without a
    // path, leads to the empty path handled below.
    const int index = pipeline ? BonusSceneIndexFor(CurrentLevel(), prefs.GetInt("bonus_offset", 0),
                                                    pipeline->BonusSceneOccurenceStep,
                                                    static_cast<int>(pipeline->BonusScenes.size()),
                                                    pipeline->AreAllBonusScenesPlayed())
                               : -1;
    const std::string path = index >= 0 ? pipeline->GetBonusScenePath(index) : std::string();
    if (path.empty()) {
        // The reward was earned: the player goes on to the next level rather than staying stuck here.
        Log::Error("AlternativeSecondWinScreen : no bonus scene to open; the next level is loaded instead");
        if (auto* screen = SuccessScreen()) screen->ContinueFromSecondScreen();
    } else {
        // The played mark is stored under the scene's path, and the success screen is told to
        // prepare before LoadScene is called.
        prefs.SetInt(path + "_played", 1);
        if (auto* screen = SuccessScreen()) screen->PrepareToLeave();
        engine.LoadScene(path);
    }
    AdEvent(engine, AdAction::RewardReceived, "WinScreenBonusLevel");
}

// ---- KVAlternateSecondScreen ----

void KVAlternateSecondScreen::Describe(TypeBuilder<KVAlternateSecondScreen>& t) {
    t.Field("TopBanner", &KVAlternateSecondScreen::TopBanner);
    t.Field("GoldTopBanner", &KVAlternateSecondScreen::GoldTopBanner);
    t.Field("LevelImage", &KVAlternateSecondScreen::LevelImage);
    t.Field("GoldLevelsSprites", &KVAlternateSecondScreen::GoldLevelsSprites);
    t.Field("GoldGroup", &KVAlternateSecondScreen::GoldGroup);
    t.Field("PlainGroup", &KVAlternateSecondScreen::PlainGroup);
    t.Field("_useGold", &KVAlternateSecondScreen::_useGold);
}

// Setups 0 and 3 force plain and 2 forces gold; any other value follows alternateGold. The flag is
// then set to the opposite of the outcome: with setup 1 and a stored 0 the first showing is plain
// and stores 1, the next is gold and stores 0 again. Forced outcomes update it too.
bool KVAlternateSecondScreen::DecideGold(int goldSetup, int& alternateGold) {
    bool gold = alternateGold == 1;
    if (goldSetup == 0 || goldSetup == 3) gold = false;
    if (goldSetup == 2) gold = true;
    alternateGold = gold ? 0 : 1;
    return gold;
}

void KVAlternateSecondScreen::Show() {
    PreferenceStore& prefs = GetEngine().Prefs();
    int alternate = prefs.GetInt("alternate_gold", 0);
    _useGold = DecideGold(prefs.GetInt("GoldSetup", 0), alternate);
    // The turned flag is stored, so the alternation carries on from one showing to the next.
    prefs.SetInt("alternate_gold", alternate);
    if (_useGold) {
        if (Image* banner = TopBanner.Get(); banner && !GoldTopBanner.empty())
            banner->SetSpritePath(GoldTopBanner);
        if (Image* picture = LevelImage.Get(); picture && !GoldLevelsSprites.empty()) {
            // The seed is the game time in whole seconds, so two showings within the same second
            // pick the same picture.
            RandomGenerator pick(static_cast<std::int32_t>(std::floor(Time::Now())));
            picture->SetSpritePath(GoldLevelsSprites[static_cast<std::size_t>(
                pick.Range(0, static_cast<int>(GoldLevelsSprites.size())))]);
        }
    }
    if (SceneObject* g = GoldGroup.Get()) g->SetActive(_useGold);
    if (SceneObject* g = PlainGroup.Get()) g->SetActive(!_useGold);
    // The base Show comes last, so the banner, picture and groups are already in place when the
    // fade starts.
    AlternativeSecondWinScreen::Show();
}

void KVAlternateSecondScreen::PlayRVButtonCallback() {
    if (_done) return;
    Engine& engine = GetEngine();
    // _useGold was settled in Show and is tested again in RVCallback, so a request and its result
    // follow the same branch.
    if (_useGold) {
        Analytics(engine).DesignEvent("SpecialLevelRV", static_cast<float>(CurrentLevel()));
        AdEvent(engine, AdAction::Request, "Special_Level_RV");
        if (RequestVideo("SpecialLevelRV")) _done = true;
        return;
    }
    AlternativeSecondWinScreen::PlayRVButtonCallback();
}

void KVAlternateSecondScreen::RVCallback(bool succeed) {
    if (!_useGold) {
        AlternativeSecondWinScreen::RVCallback(succeed);
        return;
    }
    if (!succeed) return;
    // The mode is stored before the screen is told to continue, so it is already in the
    // preferences when the next step begins.
    GetEngine().Prefs().SetInt("cannon_mode", 3);
    GetEngine().GetModule<Audio>().Play("star");
    if (auto* screen = SuccessScreen()) screen->ContinueFromSecondScreen();
}

// ---- WorldAlternateScreen ----

void WorldAlternateScreen::Describe(TypeBuilder<WorldAlternateScreen>& t) {
    t.Field("_worldLabel", &WorldAlternateScreen::_worldLabel);
    t.Field("_worldImage", &WorldAlternateScreen::_worldImage);
}

void WorldAlternateScreen::OnCreate() {
    AlternativeSecondWinScreen::OnCreate();
}

void WorldAlternateScreen::Show() {
    if (IWorldUnlock* worlds = FindPartner<IWorldUnlock>()) {
        // World() is asked for one less than the number GetWorldToUnlock answers, and RVCallback
        // uses the same expression for its key, so the two must change together. If no world is
        // found, the authored label and picture stay.
        if (const WorldDetail* world = worlds->World(worlds->GetWorldToUnlock(-1) - 1)) {
            if (Label* name = _worldLabel.Get()) name->SetText(world->WorldLabel);
            if (Image* picture = _worldImage.Get()) picture->SetSpritePath(world->WorldImageRVUnlock);
        }
    }
    AlternativeSecondWinScreen::Show();
}

void WorldAlternateScreen::PlayRVButtonCallback() {
    if (_done) return;
    AdEvent(GetEngine(), AdAction::Request, "WinScreenWorldUnlock");
    if (RequestVideo("WorldSplit")) _done = true;
}

void WorldAlternateScreen::RVCallback(bool succeed) {
    Engine& engine = GetEngine();
    if (!succeed) {
        AdEvent(engine, AdAction::FailedShow, "WinScreenWorldUnlock");
        // A video that failed to show may be asked for again from this screen.
        _done = false;
        return;
    }
    IWorldUnlock* worlds = FindPartner<IWorldUnlock>();
    const int level = CurrentLevel();
    // The test for more than 0 protects the remainder from a division by zero. With 10 levels per
    // world, level 20 marks a world as ready and level 15 does not.
    if (worlds && worlds->LevelPerWorld() > 0 && level % worlds->LevelPerWorld() == 0) {
        const int a = worlds->GetWorldToUnlock(-1) - 1;
        // If GetWorldToUnlock answers 3, the key is "ready_to_unlock_2". It is written only when
        // that world exists.
        if (worlds->World(a)) engine.Prefs().SetInt("ready_to_unlock_" + std::to_string(a), 1);
    }
    // The events and the move to the next step do not depend on a world having been marked: the
    // video was watched either way.
    AdEvent(engine, AdAction::RewardReceived, "WinScreenWorldUnlock");
    Analytics(engine).DesignEvent("WorldSplitRV", static_cast<float>(level));
    if (auto* screen = SuccessScreen()) screen->ContinueFromSecondScreen();
}

}  // namespace mw
