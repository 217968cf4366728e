/*
 * Carries the game manager's level events to two analytics services, looked up through the engine
 * on each call, and builds the level name that progression events carry.
 */
#include "framework/game_manager/game_manager_base.h"

#include "framework/service_access.h"
#include "platform/services/analytics.h"

namespace mw::BaseTemplate {

namespace detail {

void SendLevelProgression(Engine& engine, GameState state, std::string_view world, std::string_view level) {
    // Any state other than SUCCESS or FAILURE counts as a start, so the game manager does not call
    // this for MAIN_MENU.
    ProgressionStatus status = ProgressionStatus::Start;
    if (state == GameState::SUCCESS) status = ProgressionStatus::Complete;
    if (state == GameState::FAILURE) status = ProgressionStatus::Fail;
    AnalyticsService(engine).ProgressionEvent(status, world, level);
}

void SendLevelEvent(Engine& engine, std::string_view name, int levelNumber) {
    SecondAnalyticsService(engine).LogEvent(name, {{"Level_Number", std::int64_t{levelNumber}}});
}

void InitSecondAnalytics(Engine& engine, std::string_view key) {
    ISecondAnalytics& second = SecondAnalyticsService(engine);
    second.SetLogging(true);
    second.Initialize(key);
}

// The caller passes the 1-based number: stored level 3 gives "Level_4", or "BonusLevel_Ice_4" for
// a bonus scene named Ice.
std::string LevelProgressionString(bool isBonusLevel, std::string_view sceneName, int levelNumber) {
    if (isBonusLevel) return "BonusLevel_" + std::string(sceneName) + "_" + std::to_string(levelNumber);
    return "Level_" + std::to_string(levelNumber);
}

}  // namespace detail
}  // namespace mw::BaseTemplate
