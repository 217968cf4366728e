/*
 * Answers the pieces' questions by finding the provider afresh on each call, so a manager or
 * screen that appears or goes between calls is noticed without any registration. Only the
 * cannon-mode count is remembered from one call to the next, and the fallback tuning is built once
 * and kept.
 */
#include "puzzle/marbles/puzzle_context.h"

#include "framework/leveling/kv_level_manager.h"
#include "framework/state/global_state_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/services.h"
#include "platform/time/random.h"
#include "puzzle/rules/kv_game_manager.h"

namespace mw {

bool PuzzleContext::InGame() {
    auto* gs = BaseTemplate::GlobalStateManager::Instance();
    return gs && gs->CurrentGameState == BaseTemplate::GameState::GAME;
}

KVGameManager* PuzzleContext::Manager() {
    return KVGameManager::Instance();
}

IInGameScreen* PuzzleContext::GameView() {
    return FindPartner<IInGameScreen>();
}

bool PuzzleContext::LossShown() {
    IInGameScreen* view = GameView();
    return view && view->IsOnLoose();
}

bool PuzzleContext::Succeeded() {
    KVGameManager* manager = Manager();
    return manager && manager->Succes();
}

RandomGenerator& PuzzleContext::PlayRandom() {
    if (KVGameManager* manager = Manager()) return manager->PlayRandom();
    return Random::Global();
}

// The fallback lives as long as the program, but the other result belongs to the level's manager,
// so ask again rather than keep the reference across levels.
const KVLevelVariable& PuzzleContext::Tuning() {
    static const KVLevelVariable defaults;
    if (KVLevelManager* levels = KVLevelManager::Instance())
        if (const auto& vars = levels->LevelingVars()) return *vars;
    return defaults;
}

int PuzzleContext::CannonModeLevels() {
    Engine* engine = Engine::Current();
    if (!engine) return 0;
    // Asked every physics step; read again only when the store changed (revisions are unique to
    // their store, so a new store never passes for the old one).
    static const PreferenceStore* store = nullptr;
    static std::uint64_t revision = 0;
    static int levels = 0;
    const PreferenceStore& prefs = engine->Prefs();
    // The null `store` forces a read on the first call, even at revision 0. After that, a call at
    // an unchanged revision returns the kept count, and a new store is caught by its revision even
    // at the old address. The old pointer is only compared, never followed.
    if (&prefs != store || prefs.Revision() != revision) {
        store = &prefs;
        revision = prefs.Revision();
        levels = prefs.GetInt("cannon_mode", 0);
    }
    return levels;
}

// Without a current engine the pulse is dropped silently, as are the transient and the sound
// below.
void PuzzleContext::Haptic(HapticKind kind) {
    if (Engine* engine = Engine::Current()) engine->GetModule<Services>().Haptics().Play(kind);
}

void PuzzleContext::HapticTransient(float intensity, float sharpness) {
    if (Engine* engine = Engine::Current())
        engine->GetModule<Services>().Haptics().PlayTransient(intensity, sharpness);
}

void PuzzleContext::Sound(const char* name, float volume) {
    if (Engine* engine = Engine::Current()) engine->GetModule<Audio>().Play(name, volume);
}

}  // namespace mw
