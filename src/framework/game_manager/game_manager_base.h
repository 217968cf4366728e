#pragma once
// The game manager: the spine of a level scene. On creation it finds and initialises the scene's
// leveling manager and screen manager, subscribes to the global state and starts it; it then
// answers every GameState change with the analytics progression events, the screen switch and the
// level counters. It owns the coin balance ("Currency"), the score and reward of the level just
// played and the per-level completion marks, all in the preference store.
//
// IGameManager is the non-template face tools and driver commands use. GameManagerBase<T> is the
// template's implementation; its designer fields are described in game_manager_base_fields.h.
// Level numbers are 0-based everywhere and shown plus 1.
#include <string>
#include <string_view>

#include "framework/game_manager/ui_manager.h"
#include "framework/leveling/leveling_manager_base.h"
#include "framework/pipeline/level_scene_loading.h"
#include "framework/roles/camera_roles.h"
#include "framework/roles/role_ref.h"
#include "framework/state/global_state_manager.h"
#include "framework/state/mono_singleton.h"
#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"

namespace mw::BaseTemplate {

class IGameManager {
  public:
    virtual ~IGameManager() = default;
    virtual int CurrentLevel() = 0;
    virtual void SetCurrentLevel(int level) = 0;
    virtual int LaunchedLevel() const = 0;
    virtual void SetLaunchedLevel(int level) = 0;
    virtual bool IsBonusLevel() const = 0;
    virtual bool IsLevelSetup() const = 0;
};

namespace detail {
// Analytics sends and the level string, kept out of this header (game_manager_base.cpp).
void SendLevelProgression(Engine& engine, GameState state, std::string_view world, std::string_view level);
void SendLevelEvent(Engine& engine, std::string_view name, int levelNumber);
void InitSecondAnalytics(Engine& engine, std::string_view key);
std::string LevelProgressionString(bool isBonusLevel, std::string_view sceneName, int levelNumber);
}  // namespace detail

template <class TGameManager>
class GameManagerBase : public MonoSingleton<TGameManager>, public IGameManager {
  public:
    using Super = MonoSingleton<TGameManager>;
    static void Describe(TypeBuilder<GameManagerBase>& t);

    // ---- properties ----
    // get: the leveling manager's level; set: stored at once under "LEVEL_ID". Without a leveling
    // manager (an authoring fault, logged once) the store is used directly.
    int CurrentLevel() override {
        if (ILevelingManager* lm = m_LevelingManager.Get()) return lm->GetLevel();
        ReportNoLevelingManager();
        return StoredLevel(Prefs());
    }
    void SetCurrentLevel(int value) override {
        if (ILevelingManager* lm = m_LevelingManager.Get()) {
            lm->SaveLevel(value);
            return;
        }
        ReportNoLevelingManager();
        Prefs().SetInt(c_LevelIdentifier, SaneLevel(value, "the level to save"));
        Prefs().Flush();
    }
    // A level chosen outside the normal sequence (the gallery); -1 = none.
    int LaunchedLevel() const override { return m_LaunchedLevel; }
    void SetLaunchedLevel(int value) override { m_LaunchedLevel = value; }
    // The launched level of the scene about to be loaded (the gallery's replay). The manager that
    // is asked dies with its scene before the level starts, so the next scene's manager takes the
    // value at its creation; without it a replay would count as progress.
    static void SetNextSceneLaunchedLevel(int value) { _nextSceneLaunchedLevel = value; }
    int Currency() {
        m_Currency = Prefs().GetInt("Currency", 0);
        return m_Currency;
    }
    void SetCurrency(int value) {
        Prefs().SetInt("Currency", value);
        m_Currency = value;
    }
    int DisplayedCurrency() const { return m_DisplayedCurrency; }
    void SetDisplayedCurrency(int value) { m_DisplayedCurrency = value; }
    int Score() const { return m_Score; }
    // Also raises "Highscore" when the value is not below it.
    void SetScore(int value) {
        if (value >= Prefs().GetInt("Highscore", 0)) Prefs().SetInt("Highscore", value);
        m_Score = value;
    }
    int Reward() const { return m_Reward; }
    void SetReward(int value) { m_Reward = value; }
    int LevelEnded() const { return m_LevelEnded; }
    void SetLevelEnded(int value) { m_LevelEnded = value; }
    bool IsBonusLevel() const override { return _isBonusLevel; }
    void SetIsBonusLevel(bool value) { _isBonusLevel = value; }
    bool IsLevelSetup() const override { return m_IsLevelSetup; }
    // Level starts since the process started (not stored).
    static int GameAdsCount() { return _gameAdsCount; }
    static void SetGameAdsCount(int value) { _gameAdsCount = value; }
    ILevelingManager* LevelingManager() const { return m_LevelingManager.Get(); }
    void SetLevelingManager(ILevelingManager* manager) { m_LevelingManager = manager; }
    IUIManager* UIManager() const { return m_UIManager.Get(); }
    void SetUIManager(IUIManager* manager) { m_UIManager = manager; }

    // Raised once, at the end of the set-up (the main menus subscribe in their Init).
    Event<> OnLevelReady;

    // ---- operations ----
    bool IsLevelCompleted(int level) {
        return Prefs().GetInt("LevelCompleted" + std::to_string(level), 0) == 1;
    }
    void SetLevelCompleted(int level) { Prefs().SetInt("LevelCompleted" + std::to_string(level), 1); }
    int GetLevelScore(int level) { return Prefs().GetInt("LevelScore" + std::to_string(level), 0); }
    void SetLevelScore(int level, int score) { Prefs().SetInt("LevelScore" + std::to_string(level), score); }
    // Loads the active scene again (by build index; by path for a scene outside the build). Takes
    // effect at the start of the next frame.
    void ReloadScene(bool async) { ReloadActiveScene(this->GetEngine(), async); }

    // ---- lifecycle, in slot order ----
    // The set-up.
    void OnCreate() override {
        if (_nextSceneLaunchedLevel != -1) {
            m_LaunchedLevel = _nextSceneLaunchedLevel;
            _nextSceneLaunchedLevel = -1;
        }
        PreferenceStore& prefs = Prefs();
        if (prefs.GetInt("firstLaunch", 0) == 0) prefs.SetInt("firstLaunch", 1);
        detail::InitSecondAnalytics(this->GetEngine(), AndroidAnalyticsKey);
        GlobalSetUp();
        if (m_UsingVirtualCamera) {
            m_MainCamera = this->GetEngine().template FindAny<IMainCamera>();
            if (IMainCamera* camera = m_MainCamera.Get()) camera->Init();
        }
        Log::Info("Level " + std::to_string(CurrentLevel()) + " Ready");
        m_IsLevelSetup = true;
        OnLevelReady.Raise();
    }

    virtual void GlobalSetUp() {
        Engine& engine = this->GetEngine();
        Scene* scene = engine.ActiveScene();
        m_LevelingManager = scene ? scene->FindFirst<ILevelingManager>() : nullptr;
        if (ILevelingManager* lm = m_LevelingManager.Get()) lm->Init();

        m_UIManager = scene ? scene->FindFirst<IUIManager>() : nullptr;
        if (IUIManager* ui = m_UIManager.Get()) {
            ui->Init();
        } else {
            Log::Error(std::string(TGameManager::kTypeName) + " : no screen manager in the scene");
        }

        m_GSManager = GlobalStateManager::Instance();
        if (GlobalStateManager* gs = m_GSManager.Get()) {
            Ref<Component> self(static_cast<Component*>(this));
            _stateSubscription = gs->OnGameStateChanged.Subscribe([this, self](GameState state) {
                if (self) HandleOnGameStateChanged(state);
            });
            gs->Init();
        } else {
            Log::Error(std::string(TGameManager::kTypeName) + " : no GlobalStateManager in the scene");
        }

        SetCurrency(Prefs().GetInt("Currency", 0));
        SetDisplayedCurrency(Currency());
    }

    virtual void HandleMainMenu() {}

    virtual void StartLevel() {
        _gameAdsCount += 1;
        if (IUIManager* ui = m_UIManager.Get()) ui->ChangeView(GameState::GAME, false, false);
        Log::Info("Level Started");
    }

    virtual void EndLevel(std::string_view debug) {
        m_LevelEnded = CurrentLevel();
        const int level = LaunchedLevel() == -1 ? CurrentLevel() - 1 : LaunchedLevel();
        SetLevelCompleted(level);
        if (!debug.empty()) Log::Info("Level Ended : " + std::string(debug));
    }

    virtual void HandleSuccess() {
        if (IUIManager* ui = m_UIManager.Get()) ui->ChangeView(GameState::SUCCESS, false, false);
        EndLevel("Success");
        // The gallery's stars: the best score of each level won. A bonus level played in the
        // sequence has no number of its own, so it keeps none.
        if (!_isBonusLevel || LaunchedLevel() != -1) {
            const int level = LaunchedLevel() == -1 ? CurrentLevel() - 1 : LaunchedLevel();
            if (level >= 0 && Score() > GetLevelScore(level)) SetLevelScore(level, Score());
        }
    }

    virtual void HandleFailure() {
        if (IUIManager* ui = m_UIManager.Get()) ui->ChangeView(GameState::FAILURE, false, false);
        EndLevel("Failure");
    }

    virtual void HandleOnGameStateChanged(GameState state) {
        const int n = CurrentLevel() + 1;
        Engine& engine = this->GetEngine();
        const Scene* scene = engine.ActiveScene();
        const std::string level =
            detail::LevelProgressionString(_isBonusLevel, scene ? scene->Name() : std::string(), n);
        switch (state) {
            case GameState::MAIN_MENU:
                HandleMainMenu();
                break;
            case GameState::GAME:
                detail::SendLevelProgression(engine, state, _eventWorldString, level);
                StartLevel();
                detail::SendLevelEvent(engine, "Level_Start", n);
                break;
            case GameState::SUCCESS:
                detail::SendLevelProgression(engine, state, _eventWorldString, level);
                detail::SendLevelEvent(engine, "Level_Passed", n);
                HandleSuccess();
                break;
            case GameState::FAILURE:
                detail::SendLevelProgression(engine, state, _eventWorldString, level);
                detail::SendLevelEvent(engine, "Level_Passed", n);
                HandleFailure();
                break;
            default:
                Log::Warning("Game State not found");
                break;
        }
    }

    // Leaves the singleton registration in place: the lookup treats the destroyed manager as absent.
    void OnDestroyed() override {
        if (GlobalStateManager* gs = m_GSManager.Get())
            gs->OnGameStateChanged.Unsubscribe(_stateSubscription);
        _stateSubscription = 0;
    }

    void OnQuit() override {
        detail::SendLevelEvent(this->GetEngine(), "App_Close_Level", CurrentLevel() + 1);
    }

    // ---- designer values ----
    bool _isBonusLevel = false;
    // Key of the second analytics service for iOS builds (kept, not read by this game).
    std::string IOSAnalyticsKey;
    // Key the second analytics service is initialised with.
    std::string AndroidAnalyticsKey;
    // Initialise the main camera (IMainCamera) during the set-up.
    bool m_UsingVirtualCamera = true;

  protected:
    PreferenceStore& Prefs() const { return this->GetEngine().Prefs(); }

    int m_Currency = 0;
    int m_DisplayedCurrency = 0;
    int m_Score = 0;
    int m_Reward = 0;
    int m_LevelEnded = -1;
    inline static int _gameAdsCount = 0;
    inline static int _nextSceneLaunchedLevel = -1;
    Ref<GlobalStateManager> m_GSManager;
    RoleRef<IMainCamera> m_MainCamera;
    std::string _eventWorldString = "world1";
    RoleRef<ILevelingManager> m_LevelingManager;
    RoleRef<IUIManager> m_UIManager;
    int m_LaunchedLevel = -1;
    bool m_IsLevelSetup = false;

  private:
    void ReportNoLevelingManager() {
        if (_reportedNoLevelingManager) return;
        _reportedNoLevelingManager = true;
        Log::Error(std::string(TGameManager::kTypeName) +
                   " : no leveling manager in the scene; the level is read from and written to the store");
    }

    SubscriptionId _stateSubscription = 0;
    bool _reportedNoLevelingManager = false;
};

}  // namespace mw::BaseTemplate
