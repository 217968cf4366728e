#pragma once
// The global state of a running level, held by GlobalStateManager.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/type_info.h"

namespace mw::BaseTemplate {

enum class GameState : std::int32_t { MAIN_MENU = 0, GAME = 1, SUCCESS = 2, FAILURE = 3 };

// "MAIN_MENU", "GAME", ...; "UNKNOWN" for a value outside the four states.
const char* ToString(GameState state);
// The state named `name` (exactly as ToString spells it), or nullopt.
std::optional<GameState> ParseGameState(std::string_view name);
bool IsKnownGameState(GameState state);

}  // namespace mw::BaseTemplate

namespace mw {
template <>
struct EnumNames<BaseTemplate::GameState> {
    static constexpr bool defined = true;
    static constexpr const char* names[] = {"MAIN_MENU", "GAME", "SUCCESS", "FAILURE"};
    static constexpr long long values[] = {0, 1, 2, 3};
};
}  // namespace mw
