#pragma once
// KVGameManager: the level scene's game manager for the marble puzzle. On top of the template's
// GameManager it owns the puzzle's rules: which stops must be filled, when the level is won, how a
// loss is registered (a loss does not end the level: it pauses launching through the in-game
// screen's loss display), when a level that can no longer be played fails, the pace (global time
// scale and physics gravity) that follows the player's moves, the score and coins of a won level,
// the bonus-level and world-unlock choices after a win and the interstitial before the success
// screen.
//
// Reach it with KVGameManager::Instance() (the GameManager singleton seen as the puzzle's manager).
// Everything runs on the main thread; Lose, IsColorCompleted and CountPlayerMove may be called from
// any hook of the frame.
#include <vector>

#include <glm/vec3.hpp>

#include "framework/game_manager/game_manager.h"
#include "platform/core/ref.h"
#include "platform/time/random.h"
#include "puzzle/marbles/marble_color.h"

namespace mw {

class CoinPosition;
class Marble;
class MarbleSpawner;
class MarbleStop;
class KVLevelVariable;
class KVLevelManager;

class KVGameManager : public BaseTemplate::GameManager {
    MW_COMPONENT(KVGameManager, BaseTemplate::GameManager)

  public:
    static void Describe(TypeBuilder<KVGameManager>& t);

    // The scene's GameManager singleton when it is the puzzle's manager, else nullptr.
    static KVGameManager* Instance();

    // ---- called by the puzzle's pieces ----
    // Registers a loss (collision, a marble at rest, a wrong colour settling in a required stop):
    // a failure progression event, launches blocked at once, the in-game screen's loss display 2 s
    // later. Ignored while the in-game screen already shows a loss.
    void Lose();
    // True when no required stop of that colour is still not done.
    bool IsColorCompleted(MColors marbleColorType) const;
    // Once per launch (the in-game screen's AddMove): counts the move and speeds the pace up.
    void CountPlayerMove();

    int MoveCount() const { return _moveCount; }
    void SetMoveCount(int count) { _moveCount = count; }
    // The level has been won; set once, never cleared within the scene.
    bool Succes() const { return _succes; }
    // The level's own random stream (launch spins), seeded when the level starts, so a level plays
    // the same from its presses whatever was played before it in the process.
    RandomGenerator& PlayRandom() { return _playRandom; }
    // RandomSeed when set, else a seed named by the scene's path.
    std::int32_t LevelSeed() const;
    // Required stops as collected when the level started (GAME).
    const std::vector<Ref<MarbleStop>>& RequiredSlots() const { return _requiredSlots; }

    // ---- cannon mode: the coin marbles run before play; at most four coins when it starts ----
    virtual void PrepareCannonMode();
    virtual void PopCannonModeCoins();
    // The markers that may carry a coin: thinned by spacing and kept clear of every stop.
    std::vector<CoinPosition*> CleanCoinPosition(const std::vector<CoinPosition*>& positions);
    // Coins popped and coins collected in this level scene.
    int CoinsLaidOut() const { return _coinsLaidOut; }
    int CoinsCollected() const { return _coinsCollected; }
    void CountCollectedCoin() { ++_coinsCollected; }

    // ---- own scheduled steps ----
    // Puts the in-game screen into its loss display.
    void DelayedLoose();
    // The failure timer ran out: GAME becomes FAILURE.
    void SpecialEnd();
    // Scores the level and schedules EndSucces (0.5 s, game clock).
    void EndLevelSucces();
    // Clears the board, picks the success screen's second panel, asks for the interstitial, and
    // moves the game to SUCCESS (now, or from CBContinue when the interstitial is shown).
    void EndSucces();
    // The interstitial ended (whatever its outcome): the game moves to SUCCESS.
    void CBContinue(bool status);

    // Score of a win with `moveCount` launches for `requiredCount` required stops (3 to 0), and the
    // coins it gives (100 a star, 50 for none).
    static int ScoreFor(int moveCount, int requiredCount);
    static int RewardFor(int score);
    // Whether a win at d = level - "bonus_offset" offers a bonus level with the pipeline's `step`.
    static bool BonusOfferDue(int d, int step);
    // The stored "bonus_offset" (default 0) brought into [0, c_MaxLevel], with an error line when it is not.
    static int StoredBonusOffset(const PreferenceStore& prefs);

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;

    void StartLevel() override;
    void HandleOnGameStateChanged(BaseTemplate::GameState state) override;

    // Designer values.
    // Developer setting: a won level jumps straight to the next scene.
    bool QuickDebugMode = false;
    // A launched marble colliding with a marble that is not in a stop registers a loss.
    bool LoseOnCollision = false;
    // A launched marble slower than 0.5 outside a stop registers a loss.
    bool LoseOnNoVelocity = false;
    // Watched by the failure timer; every spawner of the scene when left empty.
    std::vector<Ref<MarbleSpawner>> spawners;
    // Seed of the level's random stream; 0 names the stream by the scene's path, so each level has
    // its own without the designer choosing one.
    std::int32_t RandomSeed = 0;

  private:
    void FindSpawners();
    void UpdateRollSound(bool frozen);
    bool InCannonMode() const;
    const KVLevelVariable* Variables() const;
    BaseTemplate::GameState CurrentState() const;
    void ChangeState(BaseTemplate::GameState state);

    std::vector<Ref<MarbleStop>> _requiredSlots;
    std::vector<Marble*> _caught;  // the win's scratch
    RandomGenerator _playRandom;
    int _moveCount = 0;
    bool _succes = false;
    int _coinsLaidOut = 0;
    int _coinsCollected = 0;
    // Variables()'s cast of the leveling manager, for the component whose handle it names.
    mutable Handle _levelingCastFor;
    mutable KVLevelManager* _levelingCast = nullptr;
};

}  // namespace mw
