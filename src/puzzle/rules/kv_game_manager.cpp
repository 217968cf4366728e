/*
 * Runs the rules of a puzzle level: its pace, its win and loss tests, its score and what follows a
 * win. Entering GAME calls StartLevel, which collects the stops to fill; each physics step then
 * checks them, and a win passes through EndLevelSucces and, after a short delay, EndSucces, which
 * leads to SUCCESS. CountPlayerMove speeds up time and gravity and OnFrame eases them back. Time
 * scale, gravity and the stored preferences are shared with the rest of the game, so the order in
 * which these methods write them matters.
 */
#include "puzzle/rules/kv_game_manager.h"

#include <algorithm>
#include <string>

#include <glm/common.hpp>

#include "framework/leveling/kv_level_manager.h"
#include "framework/leveling/stored_level.h"
#include "framework/pipeline/level_scene_loading.h"
#include "framework/remote/publisher_values.h"
#include "framework/roles/ad_roles.h"
#include "framework/roles/meta_panel_roles.h"
#include "framework/service_access.h"
#include "platform/audio/audio.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/analytics.h"
#include "platform/services/publisher_sdk.h"
#include "puzzle/cannon/coin_layout.h"
#include "puzzle/cannon/coin_position.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/marbles/puzzle_context.h"
#include "puzzle/spawners/marble_detector.h"
#include "puzzle/spawners/marble_spawner.h"
#include "puzzle/stops/marble_stop.h"

namespace mw {

using BaseTemplate::GameState;
using BaseTemplate::GlobalStateManager;

namespace {

// The rolling loop: silent below a crawl, at its loudest from a brisk roll on.
constexpr float kRollSilentSpeed = 0.3f;
constexpr float kRollFullSpeed = 6.0f;
constexpr float kRollMaxVolume = 0.55f;

// The values of a new leveling-variables asset, for a scene without a leveling manager.
const KVLevelVariable& DefaultVariables() {
    static const KVLevelVariable defaults;
    return defaults;
}

}  // namespace

void KVGameManager::Describe(TypeBuilder<KVGameManager>& t) {
    t.Field("QuickDebugMode", &KVGameManager::QuickDebugMode);
    t.Field("LoseOnCollision", &KVGameManager::LoseOnCollision);
    t.Field("LoseOnNoVelocity", &KVGameManager::LoseOnNoVelocity);
    t.Field("spawners", &KVGameManager::spawners);
    t.Field("RandomSeed", &KVGameManager::RandomSeed);
    t.Field("_moveCount", &KVGameManager::_moveCount);
    t.Field("_succes", &KVGameManager::_succes);
}

// Null when there is no manager or when the current one is of another type, so callers must check.
KVGameManager* KVGameManager::Instance() {
    return dynamic_cast<KVGameManager*>(GameManager::Instance());
}

// The result is not null: without a leveling manager of the right type, or without its asset, the
// defaults stand in. Callers in this class dereference it unchecked.
const KVLevelVariable* KVGameManager::Variables() const {
    // The leveling manager found by the set-up: no scene lookup (and no warning) on every frame,
    // and its cast made once for it.
    KVLevelManager* leveling = nullptr;
    if (BaseTemplate::ILevelingManager* manager = m_LevelingManager.Get()) {
        const Handle handle = m_LevelingManager.GetComponent()->GetHandle();
        // The cast is remembered together with the component's handle and redone when the handle
        // changes. A cast that failed is remembered as null as well, so it is not repeated each
        // frame.
        if (handle != _levelingCastFor) {
            _levelingCastFor = handle;
            _levelingCast = dynamic_cast<KVLevelManager*>(manager);
        }
        leveling = _levelingCast;
    }
    const KVLevelVariable* vars = leveling ? leveling->LevelingVars().get() : nullptr;
    return vars ? vars : &DefaultVariables();
}

GameState KVGameManager::CurrentState() const {
    const GlobalStateManager* gs = m_GSManager.Get();
    // Without a state manager the level counts as being on its menu, which keeps the tests for
    // GAME from running the rules.
    return gs ? gs->CurrentGameState : GameState::MAIN_MENU;
}

void KVGameManager::ChangeState(GameState state) {
    if (GlobalStateManager* gs = m_GSManager.Get()) gs->ChangeGameState(state);
}

bool KVGameManager::InCannonMode() const {
    // The preference is a count of cannon levels still to play, lowered by one in the SUCCESS case
    // of HandleOnGameStateChanged.
    return GetEngine().Prefs().GetInt("cannon_mode", 0) > 0;
}

void KVGameManager::FindSpawners() {
    // A list filled in by the designer, or by an earlier call, is kept as it is; this makes the
    // repeated calls from OnCreate, StartLevel and PrepareCannonMode harmless.
    if (!spawners.empty()) return;
    GetEngine().ForEachOf<MarbleSpawner>([&](MarbleSpawner& s) { spawners.emplace_back(&s); });
}

// ---- lifecycle ----

void KVGameManager::OnCreate() {
    _caught.reserve(32);
    FindSpawners();
    GameManager::OnCreate();
}

void KVGameManager::OnStart() {
    GameManager::OnStart();
    // A level scene opens on its menu without a state change.
    if (CurrentState() == GameState::MAIN_MENU) GetEngine().GetModule<Audio>().PlayMusic("music_menu");
    if (BaseTemplate::PublisherValues::GetInt("GameProgression", 0) == 1) ChangeState(GameState::GAME);
    if (InCannonMode()) PrepareCannonMode();
}

std::int32_t KVGameManager::LevelSeed() const {
    // Zero means that no seed was chosen. The scene path then supplies one, so a given scene
    // starts from the same seed each time.
    if (RandomSeed != 0) return RandomSeed;
    const Scene* scene = GetEngine().ActiveScene();
    return RandomGenerator::SeedFromText(scene ? scene->Path() : std::string());
}

void KVGameManager::StartLevel() {
    FindSpawners();
    // Seeded again at each start, so replaying the level begins the random sequence from the same
    // point.
    _playRandom.InitState(LevelSeed());
    GetEngine().RestartFixedSteps();
    const KVLevelVariable& vars = *Variables();
    const bool cannon = InCannonMode();
    Time::SetTimeScale(cannon ? vars.CannonTimeScale : vars.TimeScale);
    // The list is rebuilt at each start. Only stops that ask for validation enter it; it decides
    // the win, the colour test and the number of moves the score allows.
    _requiredSlots.clear();
    GetEngine().ForEachOf<MarbleStop>([&](MarbleStop& stop) {
        if (stop.ToValidate()) _requiredSlots.emplace_back(&stop);
    });
    GetEngine().GetModule<PhysicsWorld>().SetGravity(cannon ? vars.CannonGravity : vars.Gravity);
    GameManager::StartLevel();
}

void KVGameManager::OnPhysicsStep() {
    // _succes is needed besides the state: after a win the state stays GAME until EndSucces has
    // run, and the win would otherwise be handled again on the next step.
    if (!_succes && CurrentState() == GameState::GAME) {
        bool allDone = true;
        for (const Ref<MarbleStop>& slot : _requiredSlots) {
            // A required stop that no longer exists cannot be filled; it no longer holds the win back.
            if (MarbleStop* stop = slot.Get(); stop && !stop->IsDone()) {
                allDone = false;
                break;
            }
        }
        if (allDone) EndLevelSucces();
    }

    // While any spawner still has marbles, the pending end is cancelled. Once none has, the
    // countdown starts, and the IsInvoking test keeps later steps from scheduling it again. At a
    // time scale of 1.5 the delay is 15 game seconds, which pass in about ten real ones.
    int remaining = 0;
    for (const Ref<MarbleSpawner>& s : spawners)
        if (MarbleSpawner* spawner = s.Get()) remaining += spawner->RemainingMarblesCount();
    if (remaining > 0) {
        CancelInvoke("SpecialEnd");
    } else if (!IsInvoking("SpecialEnd")) {
        // About ten seconds of real time, whatever the pace.
        Invoke("SpecialEnd", 10.0f * Time::TimeScale(), [this] { SpecialEnd(); });
    }
}

void KVGameManager::UpdateRollSound(bool frozen) {
    float volume = 0;
    if (!frozen && CurrentState() == GameState::GAME) {
        // The fastest marble sets the level: ten marbles rolling together sound like one busy
        // track, never ten loops stacked past the mixer's range.
        float fastest = 0;
        GetEngine().ForEachOf<Marble>([&](Marble& m) { fastest = std::max(fastest, m.RollSpeed()); });
        // A speed of 3 gives 3 / 6 × 0.55 = 0.275; from 6 upward the volume stays at 0.55.
        volume =
            fastest < kRollSilentSpeed ? 0.0f : std::min(1.0f, fastest / kRollFullSpeed) * kRollMaxVolume;
    }
    GetEngine().GetModule<Audio>().SetLoopVolume("roll", volume);
}

void KVGameManager::OnFrame() {
    const bool frozen = [] {
        ISettingsPanel* settings = FindPartner<ISettingsPanel>();
        return settings && settings->Opened();
    }();
    // Must run before the return below, so that opening the settings panel silences the loop
    // instead of leaving it at its last volume.
    UpdateRollSound(frozen);
    if (frozen) return;
    const GameState state = CurrentState();
    if (state == GameState::SUCCESS || state == GameState::FAILURE) {
        Time::SetTimeScale(1);
        return;
    }
    if (state != GameState::GAME) return;
    const KVLevelVariable& vars = *Variables();
    const bool cannon = InCannonMode();
    const float base = cannon ? vars.CannonTimeScale : vars.TimeScale;
    const glm::vec3 target = cannon ? vars.CannonGravity : vars.Gravity;
    // The share of the remaining distance covered in this frame. With a delta of 0.02, k is 0.007,
    // and a scale of 1.5 over a base of 1 drops by 0.0035.
    const float k = GetEngine().GetClocks().delta * 0.35f;
    const float scale = Time::TimeScale();
    // The scale is only eased downward, undoing the boosts of CountPlayerMove; gravity below is
    // drawn towards its target from either side.
    if (scale > base) Time::SetTimeScale(scale + (base - scale) * k);
    PhysicsWorld& physics = GetEngine().GetModule<PhysicsWorld>();
    physics.SetGravity(glm::mix(physics.Gravity(), target, k));
}

// ---- rules ----

void KVGameManager::Lose() {
    IInGameScreen* view = PuzzleContext::GameView();
    if (view && view->IsOnLoose()) return;
    // Without an in-game screen nothing blocks a repeat; the pending display stands in for it.
    if (!view && IsInvoking("DelayedLoose")) return;
    BaseTemplate::AnalyticsService(GetEngine())
        .ProgressionEvent(ProgressionStatus::Fail, _eventWorldString, std::to_string(CurrentLevel()));
    Invoke("DelayedLoose", 2.0f, [this] { DelayedLoose(); });
    // Set at once and not in DelayedLoose, so that another marble lost during the two seconds in
    // between neither sends a second event nor schedules a second display.
    if (view) view->SetIsOnLoose(true);
}

void KVGameManager::DelayedLoose() {
    if (IInGameScreen* view = PuzzleContext::GameView()) view->OnLose();
}

void KVGameManager::SpecialEnd() {
    // The level may have been won or left while the countdown ran; only one still in play is
    // turned into a failure.
    if (CurrentState() == GameState::GAME) ChangeState(GameState::FAILURE);
}

// A colour with no required stop counts as completed, and a stop that no longer exists is passed
// over, as in the win test.
bool KVGameManager::IsColorCompleted(MColors marbleColorType) const {
    for (const Ref<MarbleStop>& slot : _requiredSlots) {
        const MarbleStop* stop = slot.Get();
        if (stop && stop->Color() == marbleColorType && !stop->IsDone()) return false;
    }
    return true;
}

void KVGameManager::CountPlayerMove() {
    _moveCount += 1;
    const KVLevelVariable& vars = *Variables();
    PhysicsWorld& physics = GetEngine().GetModule<PhysicsWorld>();
    if (InCannonMode()) {
        // The upper bound is raised to at least the base scale because std::clamp needs its low
        // bound not to exceed its high one, even if the asset holds a maximum below the base. A
        // cannon move counts double: from 1.2 with a step of 0.1 it aims at 1.4, a normal move at
        // 1.3.
        Time::SetTimeScale(std::clamp(Time::TimeScale() + 2 * vars.IncreaseStep, vars.CannonTimeScale,
                                      std::max(vars.CannonTimeScale, vars.CannonMaxTimeScale)));
        physics.SetGravity(glm::mix(physics.Gravity(), vars.CannonMaxGravity, 0.5f));
    } else {
        Time::SetTimeScale(std::clamp(Time::TimeScale() + vars.IncreaseStep, vars.TimeScale,
                                      std::max(vars.TimeScale, vars.MaxTimeScale)));
        // Each move covers half of the remaining way, so gravity approaches the maximum without
        // passing it: from -10 towards -20 it goes to -15, then -17.5.
        physics.SetGravity(glm::mix(physics.Gravity(), vars.MaxGravity, 0.5f));
    }
}

// Three points for no extra moves, two for up to two extra, one while the extra moves stay below
// the required count. With 5 required, 5 moves score 3, 7 score 2, 9 score 1 and 10 score 0. With
// 3 or fewer required, a score of 1 cannot occur.
int KVGameManager::ScoreFor(int moveCount, int requiredCount) {
    const int extra = moveCount - requiredCount;
    if (extra <= 0) return 3;
    if (extra <= 2) return 2;
    if (extra < requiredCount) return 1;
    return 0;
}

int KVGameManager::RewardFor(int score) {
    return score > 0 ? score * 100 : 50;
}

bool KVGameManager::BonusOfferDue(int d, int step) {
    // EndSucces passes 0 when there is no pipeline; returning here also keeps the remainders below
    // from dividing by zero.
    if (step <= 0) return false;
    // Two offers fall in each run of step levels: with a step of 10 they come at d = 6 and 9, then
    // at 16 and 19.
    return (d != 0 && (d + 1) % step == 0) || (d + 4) % step == 0;
}

// ---- the end of a won level ----

void KVGameManager::EndLevelSucces() {
    if (QuickDebugMode) {
        if (BaseTemplate::ILevelingManager* leveling = LevelingManager()) {
            leveling->SaveLevel(CurrentLevel() + 1);
            AssetRef<BaseTemplate::LevelPipelineScriptable> pipeline = leveling->GetLevelPipeline();
            BaseTemplate::LoadStoredLevelScene(GetEngine(), pipeline.get(),
                                               BaseTemplate::FallbackScene::ActiveScene(), false);
        }
    }

    Time::SetTimeScale(1);
    _succes = true;

    // Lowest first, ties in query order: sorted in place, by insertion, into a buffer kept for the
    // next win (std::stable_sort takes one from the heap).
    std::vector<Marble*>& caught = _caught;
    // The raw pointers are good only during this call. The buffer still holds them afterwards,
    // when the marbles may be gone, so it must be cleared before it is read again.
    caught.clear();
    GetEngine().ForEachOf<Marble>([&](Marble& m) {
        if (m.Stopped()) caught.push_back(&m);
    });
    for (std::size_t i = 1; i < caught.size(); ++i)
        for (std::size_t j = i;
             j > 0 && caught[j]->GetTransform().Position().y < caught[j - 1]->GetTransform().Position().y;
             --j)
            std::swap(caught[j], caught[j - 1]);
    for (Marble* m : caught) m->SetAnimationBool("done", true);

    // Counts each stop collected at the start of the level, including any destroyed since.
    const int required = static_cast<int>(_requiredSlots.size());
    const int score = ScoreFor(_moveCount, required);
    if (score == 3) {
        if (ISuccessScreenPanels* panels = FindPartner<ISuccessScreenPanels>()) panels->ShowNiceWords();
    }
    SetScore(score);
    SetReward(RewardFor(score));
    // The time scale was set to 1 above, so this is about half a second of real time in which the
    // "done" animations can be seen.
    Invoke("EndSucces", 0.5f, [this] { EndSucces(); });
}

int KVGameManager::StoredBonusOffset(const PreferenceStore& prefs) {
    // The offset only ever grows by one per won level, so a value outside the level range is a damaged
    // or hand-edited save; clamped, the bonus arithmetic (level - offset, + 4, + 1) cannot overflow.
    const int stored = prefs.GetInt("bonus_offset", 0);
    if (stored >= 0 && stored <= BaseTemplate::c_MaxLevel) return stored;
    const int sane = stored < 0 ? 0 : BaseTemplate::c_MaxLevel;
    // Only the value in use is corrected here; the preference keeps the bad one until moveOfferOn
    // next writes it.
    Log::Error("KVGameManager : the stored bonus offset " + std::to_string(stored) +
               " is out of range; using " + std::to_string(sane));
    return sane;
}

// Works in a fixed order: removes the marbles still loose, settles which second screen follows the
// success screen, then lets an ad lead on to SUCCESS or changes the state itself.
void KVGameManager::EndSucces() {
    PreferenceStore& prefs = GetEngine().Prefs();
    const int cur = CurrentLevel();
    const int offset = StoredBonusOffset(prefs);
    // Raising the offset by one postpones a due offer to the next level. With a step of 10, level
    // 9 and offset 0 give d = 9, which is due; at level 10 with offset 1, d is 9 again.
    const int d = cur - offset;
    // Moving the offer on: one more than the sane value read above, never past the level range.
    auto moveOfferOn = [&] { prefs.SetInt("bonus_offset", std::min(offset + 1, BaseTemplate::c_MaxLevel)); };
    BaseTemplate::ILevelingManager* leveling = LevelingManager();
    AssetRef<BaseTemplate::LevelPipelineScriptable> pipeline =
        leveling ? leveling->GetLevelPipeline() : nullptr;
    const int step = pipeline ? pipeline->BonusSceneOccurenceStep : 0;

    // Gathered first and destroyed afterwards, so the set of marbles does not change while
    // ForEachOf walks it.
    std::vector<Marble*> loose;
    GetEngine().ForEachOf<Marble>([&](Marble& m) {
        if (!m.Stopped()) loose.push_back(&m);
    });
    for (Marble* m : loose) m->DestroyMarble();

    bool offer = false;
    if (BaseTemplate::PublisherValues::GetInt("GameProgression", 0) == 0 && !IsBonusLevel() &&
        BonusOfferDue(d, step)) {
        // Cannon mode is already running, so the offer is put off instead of being made on top of
        // it.
        if (prefs.GetInt("cannon_mode", 0) != 0) {
            moveOfferOn();
        } else {
            // The pipeline needs no null check here: without one, step is 0 and BonusOfferDue has
            // answered false. Both offers of a run pass the same number, as d = 16 and d = 19 with
            // a step of 10 both give 1; once all bonus scenes are played, the earlier one is
            // shifted by half the list.
            int index = pipeline->GetBonusSceneIndex((d - 1) / step);
            const int count = static_cast<int>(pipeline->BonusScenes.size());
            if ((d + 4) % step == 0 && pipeline->AreAllBonusScenesPlayed()) index += count / 2;
            // An empty list would make the remainder divide by zero. The double remainder also
            // folds a negative index into range: -1 with 4 scenes gives 3.
            if (count > 0) {
                if (IBonusLevelImage* image = FindPartner<IBonusLevelImage>())
                    image->SetIndex(((index % count) + count) % count);
            }
            // -1 means that no skin is being tried. With any other value the bonus screen is not
            // requested, and a value of 0 or more postpones the offer further down.
            if (prefs.GetInt("tasting_skin", -1) == -1) {
                if (ISuccessScreenPanels* panels = FindPartner<ISuccessScreenPanels>())
                    panels->UseAlternativeSecondScreen(SecondScreen::BonusLevel);
            }
            offer = true;
        }
    }

    const int reached = prefs.GetInt("On_Retry", 0) == 1 ? cur : cur + 1;
    IWorldUnlock* worlds = FindPartner<IWorldUnlock>();
    const int perWorld = worlds ? worlds->LevelPerWorld() : 0;
    // The order of the tests matters: worlds is checked before it is used, and perWorld > 0 comes
    // before the remainder. With 10 levels per world, winning level 9 outside a retry makes
    // reached 10 and passes that test.
    const bool worldShown = worlds && cur != 0 && !IsBonusLevel() && prefs.GetInt("worldsSetup", 0) == 2 &&
                            perWorld > 0 && reached % perWorld == 0 && !worlds->AreAllWorldUnlock() &&
                            worlds->GetWorldToUnlock(-1) != -1;
    // The world screen takes precedence over a bonus offer, which is therefore moved to the next
    // level and not lost.
    if (worldShown) {
        if (offer) moveOfferOn();
        if (ISuccessScreenPanels* panels = FindPartner<ISuccessScreenPanels>())
            panels->UseAlternativeSecondScreen(SecondScreen::Worlds);
    } else if (prefs.GetInt("tasting_skin", -1) >= 0 && offer) {
        moveOfferOn();
    }

    if (prefs.GetInt("Interstitials", 0) != 0) {
        if (IInterstitialAds* ads = FindPartner<IInterstitialAds>()) {
            // The ad may finish after this manager is gone; the Ref then tests false and the
            // callback does nothing.
            Ref<KVGameManager> self(this);
            const bool shown = ads->ShowIS(
                [self](bool status) {
                    if (self) self->CBContinue(status);
                },
                "EndOfLevels");
            // Once an ad is shown, CBContinue makes the state change; going on would make it a
            // second time.
            if (shown) return;
        }
    }
    ChangeState(GameState::SUCCESS);
}

void KVGameManager::CBContinue(bool status) {
    // The status is not looked at: the level goes on to SUCCESS however the ad ended.
    ChangeState(GameState::SUCCESS);
}

void KVGameManager::PrepareCannonMode() {
    // The coin marbles lay their path while the level waits for the first press.
    Time::SetTimeScale(5.0f);
    FindSpawners();
    // The gold marbles spawned and the bridges switched on here are temporary; PopCannonModeCoins
    // removes the coin marbles and switches the bridges off when play starts.
    for (const Ref<MarbleSpawner>& spawner : spawners)
        if (MarbleSpawner* s = spawner.Get()) s->SpawnGoldMarble();
    GetEngine().ForEachOf<MarbleStop>([](MarbleStop& stop) {
        if (SceneObject* bridge = stop.HaveBridge() ? stop.Bridge() : nullptr) bridge->SetActive(true);
    });
}

void KVGameManager::PopCannonModeCoins() {
    // Called on each entry into GAME, so outside cannon mode it must leave the scene alone.
    if (GetEngine().Prefs().GetInt("cannon_mode", 0) < 1) return;
    Engine& engine = GetEngine();
    std::vector<Marble*> coinMarbles;
    engine.ForEachOf<Marble>([&](Marble& m) {
        if (m.IsCoinMarble()) coinMarbles.push_back(&m);
    });
    for (Marble* m : coinMarbles) engine.Destroy(m->Owner());

    std::vector<CoinPosition*> markers = engine.FindAll<CoinPosition>();
    std::erase_if(markers, [](CoinPosition* p) { return p->IsBeingDestroyed(); });
    std::vector<CoinPosition*> kept = CleanCoinPosition(markers);
    std::vector<glm::vec3> at;
    for (CoinPosition* p : kept) at.push_back(p->GetTransform().Position());
    // A list of all indices into kept, offered as candidates. The indices that come back are used
    // on kept, so at and kept must stay in the same order.
    std::vector<std::size_t> all(kept.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    for (std::size_t i : LowestCoinMarkers(at, all)) {
        kept[i]->PopCoin();
        ++_coinsLaidOut;
    }
    // Destroys the full list, including the markers that were thinned out. It must come after the
    // PopCoin calls, because kept points to the same objects.
    for (CoinPosition* p : markers) engine.Destroy(p->Owner());

    engine.ForEachOf<MarbleStop>([](MarbleStop& stop) {
        if (SceneObject* bridge = stop.HaveBridge() ? stop.Bridge() : nullptr) bridge->SetActive(false);
    });
}

std::vector<CoinPosition*> KVGameManager::CleanCoinPosition(const std::vector<CoinPosition*>& positions) {
    std::vector<glm::vec3> at;
    for (CoinPosition* p : positions) at.push_back(p->GetTransform().Position());
    std::vector<glm::vec3> stops;
    GetEngine().ForEachOf<MarbleStop>(
        [&](MarbleStop& stop) { stops.push_back(stop.GetTransform().Position()); });
    std::vector<CoinPosition*> kept;
    // The indices returned refer to at, which was filled in step with positions, so they pick the
    // matching markers.
    for (std::size_t i : ThinCoinMarkers(at, stops)) kept.push_back(positions[i]);
    return kept;
}

// ---- game states ----

void KVGameManager::HandleOnGameStateChanged(GameState state) {
    Engine& engine = GetEngine();
    // Levels are counted from 0 inside the game and from 1 in what is reported: level 0 goes out
    // as 1.
    const int n = CurrentLevel() + 1;
    const EventProperties properties{{"Level_Number", static_cast<std::int64_t>(n)},
                                     {"world", _eventWorldString}};
    const Scene* scene = engine.ActiveScene();
    const std::string progression = BaseTemplate::detail::LevelProgressionString(
        IsBonusLevel(), scene ? scene->Name() : std::string(), n);
    IAnalytics& analytics = BaseTemplate::AnalyticsService(engine);
    ISecondAnalytics& second = BaseTemplate::SecondAnalyticsService(engine);
    IPublisherSdk& sdk = BaseTemplate::PublisherSdkService(engine);
    Ref<KVGameManager> self(this);

    switch (state) {
        case GameState::MAIN_MENU:
            engine.GetModule<Audio>().PlayMusic("music_menu");
            HandleMainMenu();
            break;
        case GameState::GAME:
            engine.GetModule<Audio>().PlayMusic("music_play");
            analytics.ProgressionEvent(ProgressionStatus::Start, _eventWorldString, progression);
            StartLevel();
            PopCannonModeCoins();
            sdk.LevelStarted(n);
            second.LogEvent("Level_Start", properties);
            break;
        case GameState::SUCCESS: {
            analytics.ProgressionEvent(ProgressionStatus::Complete, _eventWorldString, progression);
            second.LogEvent("Level_Passed", properties);
            // HandleSuccess runs from the SDK's callback and not directly from here; the Ref
            // covers a manager destroyed in the meantime. The FAILURE case works the same way.
            sdk.LevelCompleted(n, [self] {
                if (self) self->HandleSuccess();
            });
            PreferenceStore& prefs = engine.Prefs();
            // A won level uses up one cannon level, so 2 becomes 1 and 1 ends the mode. The
            // FAILURE case leaves the count alone, so a lost level can be tried again in cannon
            // mode.
            if (const int cannon = prefs.GetInt("cannon_mode", 0); cannon > 0)
                prefs.SetInt("cannon_mode", cannon - 1);
            break;
        }
        case GameState::FAILURE:
            analytics.ProgressionEvent(ProgressionStatus::Fail, _eventWorldString, progression);
            second.LogEvent("Level_Passed", properties);
            sdk.LevelFailed(n, [self] {
                if (self) self->HandleFailure();
            });
            break;
        default:
            Log::Warning("Game State not found");
            break;
    }
}

}  // namespace mw
