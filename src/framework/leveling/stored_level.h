#pragma once
// The player's level as the game may use it. The store can hold anything (an old build, a hand-edited
// file, a corrupt copy): a negative level counts as level 0, and a level past c_MaxLevel as that
// level, so the arithmetic on levels (the next level, the shown number, the bonus steps) never
// overflows. Each out-of-range value is logged as an error when it is met.
#include <string_view>

namespace mw {
class PreferenceStore;
}

namespace mw::BaseTemplate {

// Far beyond any pipeline, and far enough below the integer maximum for every sum the game makes.
inline constexpr int c_MaxLevel = 1'000'000'000;

// `level` brought into [0, c_MaxLevel]; `what` names it in the error line.
int SaneLevel(int level, std::string_view what);
// The stored "LEVEL_ID" (default 0), made sane.
int StoredLevel(const PreferenceStore& prefs);

}  // namespace mw::BaseTemplate
