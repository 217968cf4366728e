#pragma once
// What the puzzle's pieces need from the rest of the level scene, in one place: the game state, the
// puzzle's game manager, the in-game screen, the level's tuning values, the cannon-mode preference
// haptics and sound. Each answers a safe default while its provider is absent from the scene (not GAME, no
// manager, no screen, the tuning defaults of a fresh asset, 0), so a piece never tests for them twice.
// Main thread.
#include <glm/vec3.hpp>

#include "framework/roles/role_ref.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "puzzle/rules/in_game_screen.h"

namespace mw {

class KVGameManager;
class KVLevelVariable;
class RandomGenerator;
enum class HapticKind;

struct PuzzleContext {
    // The global state is GAME.
    static bool InGame();
    static KVGameManager* Manager();
    static IInGameScreen* GameView();
    // The in-game screen shows a loss (launches are refused).
    static bool LossShown();
    // The manager has declared success.
    static bool Succeeded();
    // The scene's leveling variables, or the defaults of a new asset.
    static const KVLevelVariable& Tuning();
    // The level's random stream for anything that changes play; the engine's stream without a
    // puzzle manager.
    static RandomGenerator& PlayRandom();
    // The preference "cannon_mode" (cannon-mode levels still to play), default 0.
    static int CannonModeLevels();
    static void Haptic(HapticKind kind);
    static void HapticTransient(float intensity, float sharpness);
    // A one-shot effect of assets/audio at `volume` (0..1).
    static void Sound(const char* name, float volume = 1.0f);
};

inline constexpr glm::vec3 kWorldDown{0, -1, 0};
inline constexpr glm::vec3 kWorldUp{0, 1, 0};
inline constexpr glm::vec3 kWorldLeft{-1, 0, 0};

}  // namespace mw
